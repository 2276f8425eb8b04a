/*
 * Checks the path a picture takes from a package entry to the data URL a drawing shows. Base64
 * text and a media type guessed from the name are combined into entries, which a table files under
 * one or two keys in package order. A drawing's target is then looked up in that table, or, for
 * parts such as charts, turned into a part path. The helpers build entries and list keys, so the
 * tests can pin order and sharing as well as content.
 */
#include "opc/media.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qmd::opc::media_test {

using namespace qmd::xml;
namespace {

TEST(Base64, EncodesRfc4648TestVectors) {
  // Three bytes become four letters and "=" fills a short last group, so "f" gives "Zg==" and "fo"
  // gives "Zm8=". The last input needs its explicit length, because the zero byte inside it would
  // otherwise end the string after two bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00\x3e\x3f", 5), "//4APj8="},  // the two alphabet-specific letters
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64_encode(bytes), text);
}

TEST(MediaTypeForName, GoesByTheExtensionAlone) {
  // The extension is what follows the last dot, compared without case: "archive.tar.gz" is judged
  // as "gz" and "image." as an empty extension, and both fall back to the generic type.
  const std::pair<const char*, const char*> cases[] = {
      {"word/media/image1.PNG", "image/png"},
      {"word/media/photo.JPG", "image/jpeg"},
      {"a.jpeg", "image/jpeg"},
      {"a.gif", "image/gif"},
      {"a.bmp", "image/bmp"},
      {"a.tif", "image/tiff"},
      {"a.TIFF", "image/tiff"},
      {"a.svg", "image/svg+xml"},
      {"a.emf", "image/x-emf"},
      {"a.wmf", "image/x-wmf"},
      {"a.webp", "image/webp"},
      {"word/media/archive.tar.gz", "application/octet-stream"},
      {"word/media/image.", "application/octet-stream"},
      {"png", "image/png"},  // no dot: the whole name is the extension
      {"", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(media_type_for_name(name), type) << name;
}

std::vector<PackageEntry> package(std::initializer_list<std::pair<std::string, std::string>> es) {
  std::vector<PackageEntry> out;
  for (const auto& [name, bytes] : es) {
    // Each entry gets its own buffer, in argument order, so a test can find an entry by its index
    // and compare buffers by address.
    out.push_back({name, std::make_shared<const std::string>(bytes)});
  }
  return out;
}

std::vector<std::string> keys_of(const MediaTable& t) {
  std::vector<std::string> out;
  for (const auto& item : t.items()) out.push_back(item.first);
  return out;
}

TEST(BuildMediaEntries, KeysEachPartByNameAndShortName) {
  // The folder is recognised in either case, but only the lower-case spelling gets a second key
  // without "word/", so "Word/Media/a.png" has one key and the three pictures make five keys.
  // "word/mediaX.png" shows that the folder name must match as a whole.
  const auto entries = package({{"word/document.xml", "<w:document/>"},
                                {"word/media/image1.png", "png"},
                                {"Word/Media/a.png", "A"},
                                {"word/media/empty.emf", ""},
                                {"word/mediaX.png", "not media"},
                                {"customXml/media/b.png", "not media"}});
  const MediaEntries media = build_media_entries(entries);
  EXPECT_TRUE(media.warnings.empty());
  const std::vector<std::string> expected_keys = {"word/media/image1.png", "media/image1.png",
                                                  "Word/Media/a.png", "word/media/empty.emf",
                                                  "media/empty.emf"};
  EXPECT_EQ(keys_of(media.table), expected_keys);

  // Items follow the expected keys above: 0 and 1 are image1.png, 2 is a.png, 3 and 4 are the
  // empty picture.
  const MediaEntry& image = *media.table.items()[0].second;
  EXPECT_EQ(media.table.items()[1].second.get(), &image);  // one entry under both keys
  EXPECT_EQ(image.path, "word/media/image1.png");
  EXPECT_EQ(image.filename, "image1.png");
  EXPECT_EQ(image.mime_type, "image/png");
  EXPECT_EQ(image.base64(), "cG5n");
  EXPECT_EQ(image.data_url, "data:image/png;base64,cG5n");
  EXPECT_EQ(image.bytes.get(), entries[1].bytes.get());  // the entry's buffer, not a copy

  // An empty part still gets an entry, whose URL stops right after the comma.
  const MediaEntry& empty = *media.table.items()[3].second;
  EXPECT_EQ(empty.base64(), "");
  EXPECT_EQ(empty.data_url, "data:image/x-emf;base64,");
}

TEST(MediaTable, PuttingAPresentKeyReplacesInPlace) {
  MediaTable t;
  auto one = std::make_shared<MediaEntry>();
  one->path = "one";
  auto two = std::make_shared<MediaEntry>();
  two->path = "two";
  t.put("a", one);
  t.put("b", one);
  // The second put for "a" swaps the value but keeps the key's first position, so the order stays
  // a, b instead of becoming b, a.
  t.put("a", two);
  EXPECT_EQ(keys_of(t), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(t.items()[0].second->path, "two");
}

TEST(LookupMediaTarget, FindsThePictureUnderItsVariousSpellings) {
  // The second picture sits in an upper-case folder, so finding it as "media/image2.gif" takes a
  // lookup that adds "word/" and ignores case.
  const auto entries = package({{"word/media/image1.png", "png"}, {"WORD/MEDIA/image2.gif", "g"}});
  const MediaTable table = build_media_entries(entries).table;
  for (const char* target : {"media/image1.png", "/word/media/image1.png",
                             "word/media/image1.png", "MEDIA/IMAGE1.PNG", "//media/image1.png"}) {
    const ImageLookup r = lookup_media_target(target, table);
    EXPECT_EQ(r.data, "data:image/png;base64,cG5n") << target;
    EXPECT_EQ(r.mime_type, "image/png") << target;
    const std::string t(target);
    EXPECT_EQ(r.filename, t.substr(t.rfind('/') + 1)) << target;  // spelled as the target has it
  }
  EXPECT_EQ(lookup_media_target("media/image2.gif", table).data, "data:image/gif;base64,Zw==");

  // ".." is not resolved here, so the lookup misses. A miss is told by the absent data alone: type
  // and file name still come from the target.
  const ImageLookup missing = lookup_media_target("../media/image1.png", table);
  EXPECT_EQ(missing.data, std::nullopt);
  EXPECT_EQ(missing.mime_type, "image/png");
  EXPECT_EQ(missing.filename, "image1.png");
}

TEST(DrawingPartPath, PutsTargetsUnderWordOrResolvesThem) {
  // Leading slashes are dropped and "word/" is put in front unless already there, which is why
  // "///" ends as "word/". An empty target stays empty, and a target with ".." is resolved from
  // the word folder.
  const std::pair<const char*, const char*> cases[] = {
      {"charts/chart1.xml", "word/charts/chart1.xml"},
      {"/word/charts/chart1.xml", "word/charts/chart1.xml"},
      {"../customXml/item1.xml", "customXml/item1.xml"},
      {"", ""},
      {"///", "word/"},
  };
  for (const auto& [target, path] : cases) {
    auto r = drawing_part_path(target);
    ASSERT_TRUE(r.ok()) << target;
    EXPECT_EQ(*r, path);
  }
  // The first ".." goes from word to the package root and the second would leave it, so this is an
  // error and not a path.
  auto escape = drawing_part_path("../../x");
  ASSERT_FALSE(escape.ok());
  EXPECT_EQ(package_error_display(escape.error()),
            "invalid relationship in word/document.xml: unsafe internal target path \"../../x\"");
}

}  // namespace
}  // namespace qmd::opc::media_test
