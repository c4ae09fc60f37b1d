# Screenshots of the main menu as a returning player sees it (upgrade cards, the start-younger
# offer, the balance, the boy/girl switch of games without the shop, the development panel).
agesprint_screen_capture(menu_capture ${CMAKE_CURRENT_SOURCE_DIR}/menu/menu_capture.cpp)
