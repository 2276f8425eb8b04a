# The test files whose tests start threads (named from tests/cpp): the ThreadSanitizer tree builds
# these alone (QMD_THREADED_TESTS_ONLY), with the engine's libraries they link, and runs every test
# in them. The release tree's test programs fail a test that starts a thread when its file is in
# neither list (support/thread_start_check.cpp), whatever started it: the engine's workers on a
# long input, std::thread, a library.
set(QMD_THREADED_TESTS
    base/crc32_test.cpp
    base/prefault_test.cpp
    base/split_across_cores_test.cpp
    base/worker_threads_test.cpp
    xml/xml_reader_test.cpp
    opc/part_deflate_test.cpp
    opc/zip_container_test.cpp
    docx_read/block_prescan_test.cpp
    docx_read/main_story_reader_test.cpp
    docx_read/package_opener_test.cpp
    docx_read/record_slabs_test.cpp
    docx_read/spanning_fields_test.cpp
    docx_read/worker_allocation_failure_test.cpp
    docx_write/body_paragraph_scan_test.cpp
    docx_source/source_scanners_test.cpp
    docx_source/story_sources_test.cpp
    seeding/direct_paragraph_seeding_test.cpp
    seeding/document_seeding_threads_test.cpp
    structured_export/comment_stories_test.cpp)
# Files whose tests start threads that the ThreadSanitizer tree does not build: the document
# layer's, whose suite links every layer above the reader (the layout, the display list, the
# raster), which that tree would otherwise compile whole for them. Their threads are the pools of
# the layers below, which the files above run there.
set(QMD_THREADED_TESTS_OUTSIDE
    docx_document/document_reads_test.cpp
    docx_document/opened_document_test.cpp
    docx_document/render_call_test.cpp
    docx_document/view_builders_test.cpp
    docx_document/views_test.cpp)
