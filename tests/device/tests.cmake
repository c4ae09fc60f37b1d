# The program as a device sees it: no internet after the allowed games (the blocking pop-up, its
# try-again button, play once back online), and a survey link handed over on the command line.
if(TARGET agesprint)
  add_executable(survey_token ${CMAKE_CURRENT_LIST_DIR}/survey_token.cpp)
  target_link_libraries(survey_token PRIVATE OpenSSL::Crypto nlohmann_json::nlohmann_json)
  target_compile_options(survey_token PRIVATE ${AGESPRINT_WARNINGS})
  foreach(case offline_gate launch_link)
    add_test(NAME device_${case}
             COMMAND ${CMAKE_COMMAND} -DAGESPRINT=$<TARGET_FILE:agesprint> -DTOKEN=$<TARGET_FILE:survey_token>
                     -DDATA=${CMAKE_SOURCE_DIR}/data -DWORK=${CMAKE_BINARY_DIR}/device/${case} -DCASE=${case}
                     -P ${CMAKE_CURRENT_LIST_DIR}/device_check.cmake)
    set_tests_properties(device_${case} PROPERTIES LABELS device TIMEOUT 300)
  endforeach()
endif()

# Screenshots of the survey's pop-ups and of the offline gate over the main menu.
agesprint_screen_capture(popups_capture ${CMAKE_CURRENT_LIST_DIR}/popups_capture.cpp)
