/*
 * Writes packages with write_zip_package and reads them back with read_zip_container or
 * open_zip_container, so writer and reader are checked against each other. Parts go in as
 * ZipEntryInput values, either as plain contents to be deflated or stored, or as compressed bytes
 * taken from an opened StoredPackage together with their StoredLocation. The limit and name tests
 * cover the checks made before writing, and their expected messages have the same wording as the
 * reader's.
 */
#include "opc/zip_writer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "opc/zip_container.hpp"

namespace qmd::opc::zip_writer_test {
namespace {

std::string error_text(const Result<std::string, PackageError>& r) {
  return r.ok() ? std::string("<written>") : package_error_display(r.error());
}

// The names live in the caller's vector, which outlasts the returned entries. They are all added
// before the first entry is made, so no later growth of the vector moves a string that an entry
// was built from.
std::vector<ZipEntryInput> empty_entries(size_t count, std::vector<std::string>& names) {
  names.clear();
  for (size_t i = 0; i < count; ++i) names.push_back("p" + std::to_string(i));
  std::vector<ZipEntryInput> entries;
  for (const std::string& n : names) entries.push_back({n, ""});
  return entries;
}

TEST(ZipWriter, OurReaderGetsBackEveryPartInOrder) {
  const std::string big(100000, 'x');
  // Covers an empty part and a name with a backslash. The name must come back as given, since
  // normalising serves to find clashes and does not rewrite what is stored.
  const std::vector<ZipEntryInput> parts = {
      {"[Content_Types].xml", "<Types/>"}, {"word/document.xml", big}, {"empty", ""}, {"word\\a.xml", "b"}};
  auto archive = write_zip_package(parts);
  ASSERT_TRUE(archive.ok()) << error_text(archive);
  EXPECT_LT(archive.value().size(), big.size() / 10);  // deflated, not stored
  auto read = read_zip_container(archive.value());
  ASSERT_TRUE(read.ok()) << package_error_display(read.error());
  ASSERT_EQ(read.value().size(), parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(read.value()[i].name, parts[i].name);
    EXPECT_EQ(read.value()[i].data(), parts[i].bytes);
  }
  // The same parts must give the same bytes again, so nothing that varies from call to call may
  // enter the archive.
  EXPECT_EQ(write_zip_package(parts).value(), archive.value());
}

TEST(ZipWriter, StoredEntriesHoldTheirBytesAsTheyAreAndReadBack) {
  const std::string big(100000, 'x');
  // The length is given because the first byte is zero and would otherwise end the literal at
  // once.
  const std::string binary("\0\xff", 2);
  const std::vector<ZipEntryInput> parts = {{"word/document.xml", big}, {"empty", ""}, {"b.bin", binary}};
  auto archive = write_zip_package(parts, {}, ZipMethod::store);
  ASSERT_TRUE(archive.ok()) << error_text(archive);
  const std::string& bytes = archive.value();
  EXPECT_GT(bytes.size(), big.size());
  // Finding the whole part as one run shows that it was neither compressed nor split.
  EXPECT_NE(bytes.find(big), std::string::npos);
  EXPECT_EQ(bytes.substr(8, 2), std::string("\0\0", 2));  // the first local header's method
  auto opened = open_zip_container(std::make_shared<const std::string>(bytes));
  ASSERT_TRUE(opened.ok()) << package_error_display(opened.error());
  ASSERT_EQ(opened->entries.size(), parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(opened->entries[i].name, parts[i].name);
    EXPECT_EQ(opened->entries[i].data(), parts[i].bytes);
    // inflate also has to serve entries that were stored without compression, where it hands back
    // the bytes as they are.
    EXPECT_EQ(**opened->stored.inflate(i), parts[i].bytes);
  }
  // The checks before writing are the same for either method.
  EXPECT_EQ(error_text(write_zip_package(std::vector<ZipEntryInput>{{"a", "12345"}, {"b", "678901"}},
                                         {kMaxZipEntries, 10}, ZipMethod::store)),
            "container error: inflated size exceeds 10 bytes");
}

// A part kept from a source package is copied compressed, under its own method, beside parts
// written anew; both kinds read back, and the kept ones' compressed bytes are the source's.
TEST(ZipWriter, KeptEntriesAreCopiedCompressedAsTheSourceHoldsThem) {
  const std::string big(50000, 'y');
  const std::vector<ZipEntryInput> deflated = {{"a.xml", big}, {"b.xml", "<b/>"}};
  const std::vector<ZipEntryInput> stored = {{"c.bin", "stored bytes"}};
  // The packages opened here supply the bytes and locations of the kept parts, so they have to
  // stay alive until the new archive has been written.
  auto first = open_zip_container(std::make_shared<const std::string>(write_zip_package(deflated).value()));
  auto second = open_zip_container(
      std::make_shared<const std::string>(write_zip_package(stored, {}, ZipMethod::store).value()));
  ASSERT_TRUE(first.ok() && second.ok());
  // Cuts the entry's compressed bytes out of the source and passes the address of its location
  // along. A part with no location, such as the new b.xml below, is taken as plain contents.
  auto kept = [](const StoredPackage& p, size_t i) {
    const StoredLocation& at = p.location(i);
    return ZipEntryInput{p[i].name, p.source().substr(at.data_offset, at.stored_size), &at};
  };
  const StoredPackage& a = first.value().stored;
  const StoredPackage& c = second.value().stored;
  // Mixes a deflated part, a new one and a stored one. Inflated they come to 50000 + 6 + 12 =
  // 50018 bytes, 18 more than the limit used in the last check, although their compressed bytes
  // are far fewer.
  const std::vector<ZipEntryInput> parts = {kept(a, 0), {"b.xml", "<new/>"}, kept(c, 0)};
  auto archive = write_zip_package(parts);
  ASSERT_TRUE(archive.ok()) << error_text(archive);
  // The compressed run of the first part must reappear unchanged, which shows it was copied and
  // not inflated and compressed again.
  EXPECT_NE(archive.value().find(parts[0].bytes), std::string::npos);
  auto read = read_zip_container(archive.value());
  ASSERT_TRUE(read.ok()) << package_error_display(read.error());
  ASSERT_EQ(read.value().size(), 3u);
  EXPECT_EQ(read.value()[0].data(), big);
  EXPECT_EQ(read.value()[1].data(), "<new/>");
  EXPECT_EQ(read.value()[2].data(), "stored bytes");
  // The inflated sizes, not the compressed ones, count against the limit.
  EXPECT_EQ(error_text(write_zip_package(parts, ZipLimits{10, big.size()})),
            package_error_display(zip_inflated_size_exceeds(big.size())));
}

TEST(ZipWriter, EntryCountLimitIsInclusive) {
  const ZipLimits limits{3, kMaxInflatedTotal};
  // One vector serves both calls: the entries of the first are gone when its statement ends,
  // before the second call clears the names.
  std::vector<std::string> names;
  EXPECT_TRUE(write_zip_package(empty_entries(3, names), limits).ok());
  EXPECT_EQ(error_text(write_zip_package(empty_entries(4, names), limits)),
            "container error: zip entry count exceeds 3");
  // The count is checked before any name.
  std::vector<ZipEntryInput> bad(4, ZipEntryInput{"/abs", ""});
  EXPECT_EQ(error_text(write_zip_package(bad, limits)), "container error: zip entry count exceeds 3");
}

TEST(ZipWriter, InflatedTotalLimitIsInclusive) {
  const ZipLimits limits{kMaxZipEntries, 10};
  // 5 + 5 = 10 bytes meets the limit exactly, and one byte more in the second part is refused.
  EXPECT_TRUE(write_zip_package(std::vector<ZipEntryInput>{{"a", "12345"}, {"b", "67890"}}, limits).ok());
  EXPECT_EQ(error_text(write_zip_package(std::vector<ZipEntryInput>{{"a", "12345"}, {"b", "678901"}}, limits)),
            "container error: inflated size exceeds 10 bytes");
}

TEST(ZipWriter, NamesAreCheckedInOrderBeforeAnythingIsWritten) {
  struct Case {
    std::vector<ZipEntryInput> entries;
    const char* message;
  };
  const Case cases[] = {
      {{{"word/a.xml", ""}, {"word/./a.xml", ""}}, "container error: duplicate normalized zip entry path: word/./a.xml"},
      {{{"word/a.xml", ""}, {"word\\a.xml", ""}}, "container error: duplicate normalized zip entry path: word\\a.xml"},
      {{{"/word/a.xml", ""}}, "container error: unsafe zip entry path: /word/a.xml"},
      {{{"c:a.xml", ""}}, "container error: unsafe zip entry path: c:a.xml"},
      {{{"a/../../b", ""}}, "container error: unsafe zip entry path: a/../../b"},
      {{{"", ""}}, "container error: unsafe zip entry path: "},
      // An entry's name is checked before its size is added to the total.
      {{{"a", "123456"}, {"/b", "123456"}}, "container error: unsafe zip entry path: /b"},
  };
  for (const Case& c : cases) {
    // The limit of 11 matters to the last case, where 6 + 6 = 12 bytes would be too many, but the
    // unsafe name of the second entry is reported first.
    EXPECT_EQ(error_text(write_zip_package(c.entries, ZipLimits{kMaxZipEntries, 11})), c.message);
  }
  // The reverse order: the first entry's 12 bytes already break the limit, so the size error comes
  // out before the second entry matters.
  EXPECT_EQ(error_text(write_zip_package(std::vector<ZipEntryInput>{{"a", "123456789012"}, {"b", ""}},
                                         ZipLimits{kMaxZipEntries, 11})),
            "container error: inflated size exceeds 11 bytes");
}

TEST(ZipWriter, EmptyListIsAnEmptyArchive) {
  auto archive = write_zip_package({});
  ASSERT_TRUE(archive.ok());
  // An end of central directory record without a comment takes 22 bytes, and with no entries
  // nothing else is written.
  EXPECT_EQ(archive.value().size(), 22u);
  auto read = read_zip_container(archive.value());
  ASSERT_TRUE(read.ok());
  EXPECT_TRUE(read.value().empty());
}

}  // namespace
}  // namespace qmd::opc::zip_writer_test
