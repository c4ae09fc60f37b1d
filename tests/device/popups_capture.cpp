// Pictures of the pop-ups over the main menu, drawn by the real renderer under Xvfb and written to
// <build>/screens/: the survey's invitation and thank-you, and the offline gate. Each shot also
// checks that its labels and buttons lie on the screen and that buttons are big enough for a thumb.
#include <gtest/gtest.h>

#include "engine/platform.h"
#include "game/meta/survey_manager.h"
#include "game/core/flight_mode_controller.h"
#include "tests/game/ui/menu_fixture.h"
#include "tests/screens/screen_capture.h"

namespace {

class PopUpShots : public screen_capture::CaptureTest {
protected:
    void Shoot(menu_test::Menu& menu, engine::GameObject* popUp, const std::string& name) {
        ASSERT_FALSE(Capture(menu.world().scene(), name).empty());
        ExpectLaidOutForAPhone(popUp, name);
    }
};

TEST_F(PopUpShots, TheSurveysPopUpsAndTheOfflineGateOverTheMenu) {
    menu_test::MenuOptions o;
    o.savedLevel = 4;
    o.coins = 350;
    menu_test::Menu menu(o);
    game::SurveyCanvas* survey = game::SurveyCanvas::Instance();
    ASSERT_TRUE(survey);

    survey->ShowSurveyPopUp();
    menu.world().Seconds(0.6);
    Shoot(menu, survey->gameObject(), "survey_invitation");
    survey->m_askSurveyPopUp->CancelSurvey();
    menu.world().Seconds(0.6);
    survey->ShowRewardPopUp();
    menu.world().Seconds(0.6);
    Shoot(menu, survey->gameObject(), "survey_reward");
    survey->m_comeBackSurveyPopUp->TakeReward();
    menu.world().Seconds(0.6);
    EXPECT_FALSE(survey->IsOpen());

    game::FlightModeController* gate = game::FlightModeController::Instance();
    ASSERT_TRUE(gate);
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    game::Brinekit::OnGameStarted("00004");
    menu.view()->OnPlayButtonClicked();
    menu.world().Frame();
    ASSERT_TRUE(gate->IsPopUpShown());
    EXPECT_FALSE(menu.gm()->gameStarted);
    Shoot(menu, gate->m_popUpBlocker, "offline_popup");
    engine::Application::ResetForTests();
}

}  // namespace
