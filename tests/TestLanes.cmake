# Lanes for the tests. ctest runs every test; a label picks a lane:
#   unit     the core program's tests that need nothing outside the process
#   ui       the interface program's tests that need nothing outside the
#            process (windows on the offscreen platform)
#   processes  tests that start a second program on a site and kill it,
#            mount a small file system, kill the program's own tools in the
#            middle of their work, or run the source tree's check scripts or
#            the linker (tests/layers)
#   servers  tests that start WebDAV, FTP, SFTP or HTTP servers on loopback
#   browser  tests that check pages with the validator or open them in
#            headless Chromium
#   screen   tests that put windows on an X server of their own (Xvfb)
#   site     tests of the whole site document (they include
#            document/MyDocument.h, directly or through a support header):
#            a site made from the shipped starter, saved with its snapshot,
#            opened again, built; the program's own tools (zip, unzip,
#            xmldir) run for them
# A test file belongs to the lanes of the helpers it includes (directly or
# through another header of tests/support), and so does every suite it holds;
# a file that includes none of them is in its program's plain lane (unit or
# ui). A new test in a file goes where the file goes, and a new file where
# its includes say, without a list to keep. The test programs stay whole
# (one binary each, every suite in it); only ctest splits them.
#
# The plain lanes and the site lane run in LQ_TEST_SHARDS processes per
# program (ctest's tests "unit.1-of-8", "site.core.1-of-8" and so on), each
# with its share of the lane's tests, since there starting the program costs
# more than most tests; the other lanes run a process per suite (ctest's
# test "Suite", whose output names each failing "Suite.Test"): the suite's
# tests share the program's start and what it keeps for all of its tests.
# One more process per program runs whatever suite the scan below did not
# see.
#
# A suite name stands in one lane: a suite found in files of two lanes stops
# the configuration, naming both files.

set(LQ_TEST_SHARDS 8 CACHE STRING "How many processes run each plain lane of a test program")
# How early ctest starts a lane's tests: the lanes whose tests take longest
# (the killed programs, the windows on Xvfb, the browser) go first.
set(LQ_TEST_LANE_COST_processes 1000)
set(LQ_TEST_LANE_COST_screen 500)
set(LQ_TEST_LANE_COST_browser 300)
set(LQ_TEST_LANE_COST_servers 100)
# The shards of the plain lanes and of the site lane each take half a minute
# to over a minute (a shard holds a few long tests among many short ones):
# they go before the lanes' single tests.
set(LQ_TEST_SHARD_COST 1050)
# The slowest single tests, with the seconds each took on two busy cores:
# ctest starts their suites first of all, the longest first (by the seconds
# of their slow tests summed), so that no long suite starts near the end and
# holds one core while the other has nothing left.
# (Once ctest has times of its own, in Testing/Temporary/CTestCostData.txt,
# it orders by those.)
set(LQ_TEST_SLOW
  "KilledExportTest.AKilledExportLeavesEachFileOldOrNewAndTheNextOneLeavesNothingBehind" 137
  "ThemeInstallTest.KilledAtAnyMomentTheSiteOpensWithNoneOfTheThemeOrAllOfIt" 81
  "LayoutScreenTest.AWebPreviewRunsItsScriptAndFindsItsFilesOverTheCanvas" 65
  "WholeRoadTest.ANewSiteIsMadePublishedChangedAndRevertedAsAUserDoesIt" 45
  "KilledChangeTest.AKilledSaveLeavesTheOldSiteOrTheNewOneWithItsSnapshot" 41
  "Roads/KilledTransfers.ATransferStoppedPartWayLeavesATemporaryFileTheNextPublicationRemoves/SFTP" 39
  "EveryStarterTheme/StarterThemesTest.TheSlideshowPageOfEveryTemplateShowsItsPartsApartWithControlsThatWork/Starter" 35
  "EveryStarterTheme/StarterThemesTest.TheSlideshowPageOfEveryTemplateShowsItsPartsApartWithControlsThatWork/Meadow" 33
  "EveryStarterTheme/StarterThemesTest.TheSlideshowPageOfEveryTemplateShowsItsPartsApartWithControlsThatWork/Paper" 33
  "EveryStarterTheme/StarterThemesTest.TheSlideshowPageOfEveryTemplateShowsItsPartsApartWithControlsThatWork/Slate" 32
  "KilledChangeTest.AKilledRevertLeavesTheOldSiteOrTheRevertedOne" 32
  "PhotoAlbumLightboxTest.TheCaptionAndCloseBarStandUnderThePhotoAtEveryWidth" 29
  "Roads/KilledTransfers.ATransferStoppedPartWayLeavesATemporaryFileTheNextPublicationRemoves/FTP" 28
  "SiteLockTest.WhateverLiesUnderTheLocksNameNeitherHoldsTheOpenNorKeepsTheSite" 18
  "KilledFileMoveTest.AKilledMoveLeavesEachFileInOneFolderWhole" 17
  "KilledFileMoveTest.AKilledRenameLeavesEachFileAtOneNameWhole" 17
  "Startup.APipeOrLinkWhereTheLogBelongsIsReplacedAndNeverWrittenThrough" 17
  "PasswordProtectTest.NoLinkLeadsTheProtectionOutsideTheSite" 16
  "ExportPreparationTest.PreparingAnUnchangedSiteAgainGivesTheSameBytes" 16
  "PasswordProtectTest.ThePageIsProtectedBeforeTheNextStepAndThePasswordStaysOffTheCommandLine" 16
  "PasswordProtectTest.TheToolTakesThePasswordOnlyFromStandardInputAndStretchesIt" 15)
set(LQ_TEST_PARTS processes servers browser screen site)
set(LQ_TEST_PART_HEADERS_processes SiteHelperProcess SmallFilesystem ChildProcesses SourceTools)
set(LQ_TEST_PART_HEADERS_servers TestServers LocalHttpServer)
set(LQ_TEST_PART_HEADERS_browser HeadlessChromium HtmlValidator)
set(LQ_TEST_PART_HEADERS_screen OnXvfb XvfbProgram)
# The site lane has no helper of its own: a file (or support header) that
# includes the site document is in it.
set(LQ_TEST_PART_HEADERS_site)
set(LQ_TEST_PART_INCLUDES_site "document/MyDocument")

# Whether a text includes one of the part's helpers, or one of the headers
# of the program that bring the part.
function(lq_text_brings_part text part out)
  set(found FALSE)
  if(LQ_TEST_PART_HEADERS_${part})
    list(JOIN LQ_TEST_PART_HEADERS_${part} "|" names)
    if(text MATCHES "#[ \t]*include[ \t]+\"support/(ui/)?(${names})\\.h\"")
      set(found TRUE)
    endif()
  endif()
  if(LQ_TEST_PART_INCLUDES_${part})
    list(JOIN LQ_TEST_PART_INCLUDES_${part} "|" names)
    if(text MATCHES "#[ \t]*include[ \t]+\"(${names})\\.h\"")
      set(found TRUE)
    endif()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A support header that includes a part's helper brings the part with it.
file(GLOB_RECURSE LQ_TEST_SUPPORT_HEADERS CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support/*.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LQ_TEST_SUPPORT_HEADERS})
foreach(part IN LISTS LQ_TEST_PARTS)
  set(grown TRUE)
  while(grown)
    set(grown FALSE)
    list(JOIN LQ_TEST_PART_HEADERS_${part} "|" names)
    foreach(header IN LISTS LQ_TEST_SUPPORT_HEADERS)
      get_filename_component(name "${header}" NAME_WE)
      if(name IN_LIST LQ_TEST_PART_HEADERS_${part})
        continue()
      endif()
      file(READ "${header}" text)
      lq_text_brings_part("${text}" ${part} brings)
      if(brings)
        list(APPEND LQ_TEST_PART_HEADERS_${part} ${name})
        set(grown TRUE)
      endif()
    endforeach()
  endwhile()
endforeach()

# The parts a test file needs, in the order of LQ_TEST_PARTS.
function(lq_test_file_parts source out)
  file(READ "${source}" text)
  set(parts)
  foreach(part IN LISTS LQ_TEST_PARTS)
    lq_text_brings_part("${text}" ${part} brings)
    if(brings)
      list(APPEND parts ${part})
    endif()
  endforeach()
  set(${out} ${parts} PARENT_SCOPE)
endfunction()

# The suites a test file defines.
function(lq_test_file_suites source out)
  file(READ "${source}" text)
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t\r\n]*[A-Za-z0-9_]+" found "${text}")
  set(suites)
  foreach(match IN LISTS found)
    string(REGEX REPLACE ".*\\([ \t\r\n]*" "" suite "${match}")
    list(APPEND suites ${suite})
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(${out} ${suites} PARENT_SCOPE)
endfunction()

# The cost ctest gives a suite's process: the lane's, or, where the suite
# holds some of the slowest tests, their seconds summed above every lane's.
function(lq_suite_cost suite lane_cost out)
  set(cost ${lane_cost})
  set(seconds 0)
  set(slow ${LQ_TEST_SLOW})
  while(slow)
    list(POP_FRONT slow test test_seconds)
    # Suite.Test, Prefix/Suite.Test/Parameter or Suite/Type.Test
    if(test MATCHES "^([A-Za-z0-9_]+/)?${suite}[./]")
      math(EXPR seconds "${seconds} + ${test_seconds}")
    endif()
  endwhile()
  if(seconds GREATER 0)
    math(EXPR cost "2000 + ${seconds}")
  endif()
  set(${out} ${cost} PARENT_SCOPE)
endfunction()

# Registers LQ_TEST_SHARDS tests "<name>.<n>-of-<shards>" under the label,
# each running its share of the program's tests that the filter picks.
function(lq_add_test_shards target name label filter)
  math(EXPR last "${LQ_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    math(EXPR number "${shard} + 1")
    set(test "${name}.${number}-of-${LQ_TEST_SHARDS}")
    add_test(NAME ${test} COMMAND ${target} "--gtest_filter=${filter}")
    set_tests_properties(${test} PROPERTIES LABELS "${label}" COST ${LQ_TEST_SHARD_COST} ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${LQ_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# Registers the tests of the program `target`, built from the given sources,
# with ctest: the suites of each lane under its labels, the rest under
# `plain_lane`.
function(lq_add_test_lanes target plain_lane)
  # "core" or "ui": the program's part of a shard's name in a lane of both.
  string(REGEX REPLACE "^lumenquill_(.*)_tests$" "\\1" program "${target}")
  set(lanes)
  foreach(source IN LISTS ARGN)
    # The lanes follow the includes, so an edit of a test file reconfigures.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    lq_test_file_parts("${source}" parts)
    if(parts)
      list(JOIN parts "+" lane)
    else()
      set(lane "${plain_lane}")
    endif()
    lq_test_file_suites("${source}" suites)
    foreach(suite IN LISTS suites)
      if(DEFINED lane_of_${suite} AND NOT lane_of_${suite} STREQUAL lane)
        message(FATAL_ERROR "The test suite ${suite} is in ${file_of_${suite}} (lane ${lane_of_${suite}}) "
          "and in ${source} (lane ${lane}): give one of them another name.")
      endif()
      set(lane_of_${suite} "${lane}")
      set(file_of_${suite} "${source}")
      if(NOT suite IN_LIST suites_of_${lane})
        list(APPEND suites_of_${lane} ${suite})
      endif()
    endforeach()
    if(parts AND NOT lane IN_LIST lanes)
      list(APPEND lanes "${lane}")
    endif()
  endforeach()

  # A suite's tests: plain, parameterised (Prefix/Suite.Test/N) and typed (Suite/N.Test).
  set(known_filter)
  foreach(lane IN LISTS lanes)
    set(patterns)
    foreach(suite IN LISTS suites_of_${lane})
      list(APPEND patterns "${suite}.*" "*/${suite}.*" "${suite}/*")
    endforeach()
    list(APPEND known_filter ${patterns})
    list(JOIN patterns ":" filter)
    if(lane STREQUAL "site")
      lq_add_test_shards(${target} "site.${program}" site "${filter}")
      continue()
    endif()
    string(REPLACE "+" ";" labels "${lane}")
    # The long tests start first (ctest runs the costliest first while it has
    # no times of its own yet), so that the short ones fill the cores at the
    # end rather than one long test running alone.
    set(lane_cost 10)
    foreach(label IN LISTS labels)
      if(DEFINED LQ_TEST_LANE_COST_${label} AND LQ_TEST_LANE_COST_${label} GREATER lane_cost)
        set(lane_cost ${LQ_TEST_LANE_COST_${label}})
      endif()
    endforeach()
    # A process per suite: its tests share the program's start and what the
    # program keeps for all of its tests (the headless browser), and each
    # still sets up what it needs itself.
    foreach(suite IN LISTS suites_of_${lane})
      lq_suite_cost(${suite} ${lane_cost} cost)
      add_test(NAME ${suite} COMMAND ${target} "--gtest_filter=${suite}.*:*/${suite}.*:${suite}/*")
      set_tests_properties(${suite} PROPERTIES LABELS "${labels}" COST ${cost} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endforeach()
  endforeach()

  # The plain lane in a few processes, each running its share of the lane's
  # tests (gtest's shards): starting a test program costs more than most of
  # its tests, so a process per suite would spend the lane's time starting
  # programs. One suite alone: the program with --gtest_filter='Suite.*'.
  set(plain_patterns)
  foreach(suite IN LISTS suites_of_${plain_lane})
    list(APPEND plain_patterns "${suite}.*" "*/${suite}.*" "${suite}/*")
  endforeach()
  list(APPEND known_filter ${plain_patterns})
  list(JOIN plain_patterns ":" filter)
  lq_add_test_shards(${target} ${plain_lane} ${plain_lane} "${filter}")
  # What no scan saw.
  list(JOIN known_filter ":" filter)
  add_test(NAME ${target}.UnlistedSuites COMMAND ${target} "--gtest_filter=-${filter}")
  set_tests_properties(${target}.UnlistedSuites PROPERTIES LABELS "${plain_lane}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
