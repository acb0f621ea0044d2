# callog_add_test(NAME SOURCES ... LIBS ... [QT])
# A GoogleTest program whose tests ctest runs one by one. QT gives it a main()
# that starts a QApplication on the offscreen platform.
function(callog_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} callog_test_support callog_options GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE callog_qt_test_main Qt6::Widgets Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # The tests are listed when ctest runs, through the emulator (Wine), which
    # hands the program QT_* variables only as WINEQT_*.
    gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "WINEQT_QPA_PLATFORM=offscreen;WINEQT_FORCE_STDERR_LOGGING=1"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120)
  else()
    gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
