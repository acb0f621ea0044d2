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
  # One variable in each property: the test discovery keeps only the first of a list.
  if(CMAKE_CROSSCOMPILING)
    # The tests are listed when ctest runs, through the emulator (Wine), which
    # hands the program QT_* variables only as WINEQT_*. They run as an Italian
    # user's programs: Wine makes LC_ALL the user's locale, and keeps its
    # settings in the registry that every program of the prefix shares, so that
    # all of them run in one locale.
    gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "WINEQT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "LC_ALL=set:it_IT.UTF-8"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120)
  else()
    gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "LC_ALL=set:C.UTF-8"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
