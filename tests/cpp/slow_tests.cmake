# The tests that run longest under the sanitizers, with about their seconds there (a cold run at 8
# jobs): ctest starts a test of higher COST first. A fresh tree has no timings of its own, and in
# the order tests are numbered the slowest started last and ran alone while the other cores idled.
# Included by the test files after the suites' tests are discovered; a name a tree lacks is passed
# over.
foreach(_slow IN ITEMS
        "StructuredOnePass.RefusesBrokenTextsAsTheWholeTextReaderDoes:82"
        "DocumentReads.PackagesWrittenHere:79"
        "RowBreaks.SameAsThePlainRulesOnGeneratedTables:69"
        "DocumentReads.MarkdownRenderedInWindows:53"
        "MainStoryReader.ALongTableReadOnSeveralCoresGivesWhatItsTreeGives:49"
        "BlockPrescan.LongTablesReadAsOneThreadDoes:30"
        "RecordSizes.AnExportMeasuredEitherWayIsTheSameAndStopsAtTheSameBlockAtEveryLimit:28"
        "MainStoryReader.ParagraphsBuiltAsideGiveWhatTheirTreesGive:27"
        "DocumentSeedingPackages.ALongBodySeedsAlikeOnAnyNumberOfThreads:26"
        "BidiConformance.EveryLineOfBidiTest:25"
        "BidiConformance.EveryLineOfBidiCharacterTest:21"
        "SpanningFields.UnterminatedFieldsStayLinear:20")
  string(REPLACE ":" ";" _slow "${_slow}")
  list(GET _slow 0 _name)
  list(GET _slow 1 _seconds)
  set_tests_properties("${_name}" PROPERTIES COST ${_seconds})
endforeach()
