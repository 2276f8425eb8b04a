#pragma once
// What the package-level targets check of an opened document: every query and view built from
// what it opened, each repr included, and the model read back from its compact JSON. A run with
// FUZZ_OPENED_MAIN_PARTS naming a file also appends there, for every package that opens, the
// SHA-256 of the package and of its main part, so that fuzz/count_opening.py can count the
// distinct ones (libFuzzer may run one input more than once).
// The checks are compiled once, in document_checks.cpp: in each target that included them, the
// model's codecs and comparisons were most of the unit.
#include <string_view>

#include "docx_document/opened_document.hpp"
#include "docx_model/parsed_document.hpp"

namespace fuzz_document {

// Every view of an opened document must be built without fault and agree with the others.
void check_views(const qmd::document::OpenedDocument& opened);

// The model's members read back equal from their compact JSON.
void check_model_round_trip(const qmd::docx::ParsedDocument& model);

// Appends the SHA-256 of the package and of its main part to the file FUZZ_OPENED_MAIN_PARTS
// names, when it names one; the package has opened, so its container and main part are readable.
void note_opened_main_part(std::string_view package);

// Opens `package` as a Document does, under an event limit small enough for the fuzzer to reach
// it, and checks everything above on what opens.
void open_and_check(std::string_view package);

}  // namespace fuzz_document
