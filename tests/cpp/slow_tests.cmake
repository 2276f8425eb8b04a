# The tests that run longest under the sanitizers, with about their seconds there (a cold run at 8
# jobs): each runs in a process of its own (test_batches.cmake), which ctest starts first, by its
# COST. A fresh tree has no timings of its own, and in the order tests are numbered the slowest
# started last and ran alone while the other cores idled. A name a tree lacks is passed over.
set(QMD_SLOW_TESTS
        "StructuredOnePass.RefusesBrokenTextsAsTheWholeTextReaderDoes:82"
        "DocumentReads.PackagesWrittenHere:79"
        "DocumentReads.MarkdownRenderedInWindows:53"
        "MainStoryReader.ALongTableReadOnSeveralCoresGivesWhatItsTreeGives:49"
        "BlockPrescan.LongTablesReadAsOneThreadDoes:30"
        "RecordSizes.AnExportMeasuredEitherWayIsTheSameAndStopsAtTheSameBlockAtEveryLimit:28"
        "MainStoryReader.ParagraphsBuiltAsideGiveWhatTheirTreesGive:27"
        "DocumentReads.ALongBodyReadsWholePastTheSegmentsHandedBack:20"
        "DocumentSeedingPackages.ALongBodySeedsAlikeOnAnyNumberOfThreads:26"
        "BidiConformance.EveryLineOfBidiTest:25"
        "BidiConformance.EveryLineOfBidiCharacterTest:21"
        "SpanningFields.UnterminatedFieldsStayLinear:20"
        "SeedingDepth.ContentControlsNestedPastTheModelsDepth:13"
        "DirectParagraphSeeding.LongBodiesOfControlsSeedTheSameAheadAndAcrossWindows:12"
        "ImageResolve.OverBudgetImagesAreTriedAgainOnTheNextPage:10"
        "Prefault.KeepsWhatTheBufferHolds:10"
        "MainStoryReader.ReadingBlocksWhileParsingGivesWhatTheWholeTreeGives:10"
        "MarkdownRender.NestingPastTheRenderBoundIsLeftOutWithoutRecursingFurther:9"
        "TextDifferential.RandomEditsAgreeWithTheNaiveModel:9")
