# The whole game played once by the real executable (about 50 s, over 40 of them the simulated
# rewarded videos' wall-clock time), short sessions ended in every way a run can end, and the
# kill tool's session. A program of its own: working out its scripts and reading back the
# progress they leave take the game's map plan, level parser and progress store.
add_executable(desktop_full_run_tests ${CMAKE_CURRENT_LIST_DIR}/FullRunTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuitKeepsTheLevelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SolveScriptTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionRun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DamageKeepsProgressTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DamageEveryFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FullRunLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/ChildRun.cpp
    ${PROJECT_SOURCE_DIR}/host/desktop/services/DeviceId.cpp)
target_include_directories(desktop_full_run_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(desktop_full_run_tests PRIVATE game_map game_progress game_puzzle engine
    GTest::gtest_main vantorelle_warnings)
target_compile_definitions(desktop_full_run_tests PRIVATE
    VANTORELLE_DESKTOP_EXE="$<TARGET_FILE:vantorelle_desktop>"
    VANTORELLE_RES_DIR="${PROJECT_BINARY_DIR}/res"
    VANTORELLE_LEVELS_FILE="${PROJECT_SOURCE_DIR}/assets/levels/levels.txt"
    VANTORELLE_REVIEW_DIR="${PROJECT_BINARY_DIR}/review/e2e")
add_dependencies(desktop_full_run_tests vantorelle_desktop)
gtest_discover_tests(desktop_full_run_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 200)
