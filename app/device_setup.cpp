/*
 * Turns the run's options and the "network" field of settings/device into engine-wide state,
 * through static calls on Application. The offline option wins and skips the file altogether;
 * otherwise the setting and the presence of a window together pick between a live reachability
 * source and a fixed answer.
 */
#include "app/device_setup.h"

#include "app/web_page.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/resources.h"

namespace app {

namespace {
enum class Network { Interfaces, Online, Offline };

Network ReadNetworkSetting() {
    const std::string resource = "settings/device";
    try {
        engine::JsonReader root = engine::Resources::Open(resource);
        root.RejectUnknown({"network"});
        const std::string v = root.Get<std::string>("network", "interfaces");
        if (v == "interfaces") return Network::Interfaces;
        if (v == "online") return Network::Online;
        if (v == "offline") return Network::Offline;
        root.Child("network").Fail("expected \"interfaces\", \"online\" or \"offline\"");
    } catch (const std::exception& e) {
        // An exception from opening the file, from an unknown key or from a wrong value ends here,
        // so a bad settings file costs a log line, not the start of the program.
        engine::Log::Error(std::string(e.what()) + "; the device asks its network interfaces");
    }
    return Network::Interfaces;
}
}  // namespace

void SetUpDevice(const Options& o, bool window) {
    using engine::Application;
    using engine::NetworkReachability;
    const Network network = o.offline ? Network::Offline : ReadNetworkSetting();
    // Interfaces without a window takes the else branch and, not being Offline, comes out as
    // ReachableViaLocalAreaNetwork, just as Online does.
    if (network == Network::Interfaces && window) Application::SetReachabilitySource(DeviceNetworkReachability);
    else
        Application::SetInternetReachability(network == Network::Offline ? NetworkReachability::NotReachable
                                                                         : NetworkReachability::ReachableViaLocalAreaNetwork);
    // Only a player at a window has a browser to look at; headless runs just record the address.
    Application::SetOpenUrlInBrowser(window);
    if (!o.openUrl.empty()) Application::PushDeepLink(o.openUrl);
}

}  // namespace app
