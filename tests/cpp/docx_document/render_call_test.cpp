/*
 * Renders single pages of a display list to PNG and checks the order of refusals, the reuse of
 * decoded pictures and the rounding of page sizes. The lists are written as JSON by hand, and the
 * blank document serves for the state that renders share: the font store lock and the cache of
 * decoded images.
 */
#include "docx_document/render_call.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>

#include "docx_document/opened_document.hpp"
#include "support/test_zip_builder.hpp"

namespace qmd::document::render_call_test {
namespace {

std::unique_ptr<OpenedDocument> blank_document() {
  auto opened = open_document(
      qmd::testing::ZipBuilder{}.add_stored("word/document.xml", "<w:document><w:body/></w:document>").build(),
      opc::ParseLimits{});
  EXPECT_TRUE(opened.ok());
  return std::move(opened).value();
}

// Width and height are pasted into the JSON as text, so a test can give numbers such as 1e39 or
// 16384.0005 exactly as written.
display::DisplayList pages(const std::string& width, const std::string& height, int count = 1) {
  std::string text = "{\"pages\":[";
  for (int i = 0; i < count; ++i)
    text += std::string(i ? "," : "") + "{\"pageIndex\":" + std::to_string(i) + ",\"width\":" + width +
            ",\"height\":" + height + ",\"primitives\":[]}";
  auto list = display::DisplayList::from_json(text + "]}");
  EXPECT_TRUE(list.ok());
  return std::move(list).value();
}

std::string failure(OpenedDocument& document, const display::DisplayList& list, uint64_t page = 0) {
  auto rendered = render_png(document, list, page);
  return rendered.ok() ? "" : engine_error_display(rendered.error());
}

TEST(RenderCall, CapsBeforeAnyLockThenThePageOrdinal) {
  auto document = blank_document();
  // The caps refuse a page while another render holds the locks: they take none.
  std::unique_lock held(document->font_store_lock);
  // The renders need a thread of their own, because this one keeps the lock until both results are
  // in.
  auto refused = std::async(std::launch::async, [&] {
    auto side = render_png(*document, pages("1e39", "10"), 0);
    auto pixels = render_png(*document, pages("16384", "1025"), 0);
    return std::make_pair(std::move(side), std::move(pixels));
  });
  ASSERT_EQ(refused.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  auto [side, pixels] = refused.get();
  ASSERT_FALSE(side.ok());
  const auto* cap = std::get_if<engine_error::RenderSideCap>(&side.error().kind);
  ASSERT_NE(cap, nullptr);
  // 1e39 is far beyond 32 bits, so the reported width stops at the largest value, while the height
  // stays 10.
  EXPECT_EQ(std::tie(cap->width, cap->height, cap->cap), std::make_tuple(4294967295u, 10u, 16384u));
  ASSERT_FALSE(pixels.ok());
  EXPECT_TRUE(std::holds_alternative<engine_error::RenderPixelCap>(pixels.error().kind));
  // Neither side exceeds 16384, but 16384 × 1025 is 16793600, one row more than the 16777216
  // allowed.
  EXPECT_EQ(engine_error_display(pixels.error()),
            "requested render is 16384x1025px, exceeds the 16777216-pixel allocation cap; lower the page dimensions");
  // The calls below run on this thread and some pass the caps, so the lock has to be free by then.
  held.unlock();

  // Ordinals count from zero: three pages make 2 the last good one.
  EXPECT_EQ(failure(*document, pages("10", "10", 3), 3), "page ordinal 3 is out of range");
  // 1e-50 is positive as a double but becomes zero as a float.
  EXPECT_EQ(failure(*document, pages("1e-50", "10")), "page width must be finite and positive");
  // As a float this width would be exactly 16384 and pass; the double is rounded up to 16385.
  EXPECT_EQ(failure(*document, pages("16384.0005", "10")),
            "requested render is 16385x10px, exceeds the 16384px per-side cap; lower the page dimensions");
  auto rendered = render_png(*document, pages("3", "2"), 0);
  ASSERT_TRUE(rendered.ok());
  // A PNG starts with one non-text byte, and the letters follow it.
  EXPECT_EQ(rendered->bytes.substr(1, 3), "PNG");
  EXPECT_EQ(rendered->skipped_images, 0u);
}

TEST(RenderCall, PicturesDecodeOnceIntoTheDocumentsCacheAndUnregisteredOnesAreCounted) {
  auto document = blank_document();
  // A 2 × 2 BMP carried in a data URL, beside an id nothing is registered under.
  const std::string image =
      "{\"kind\":\"image\",\"x\":0,\"y\":0,\"w\":4,\"h\":4,\"relId\":\"data:image/bmp;base64,"
      "Qk1GAAAAAAAAADYAAAAoAAAAAgAAAAIAAAABABgAAAAAABAAAAATCwAAEwsAAAAAAAAAAAAAAAD/AP8AAAAAAP8A/wAAAA==\"}";
  auto list = display::DisplayList::from_json(
      "{\"pages\":[{\"pageIndex\":0,\"width\":4,\"height\":4,\"primitives\":[" + image +
      ",{\"kind\":\"image\",\"x\":0,\"y\":0,\"w\":4,\"h\":4,\"relId\":\"rId9\"}]}]}");
  ASSERT_TRUE(list.ok());
  // The second render must find the picture in the cache, while the skipped count starts afresh
  // for each render and stays 1.
  for (int render = 0; render < 2; ++render) {
    auto rendered = render_png(*document, *list, 0);
    ASSERT_TRUE(rendered.ok());
    EXPECT_EQ(rendered->skipped_images, 1u);
  }
  // Only the picture from the data URL has an entry; the unregistered ID adds none.
  EXPECT_EQ(document->decoded_images.size(), 1u);
  EXPECT_EQ(document->decoded_images.decodes(), 1u);
}

// Sides are rounded up, so 816.2 gives 817. 4294967295.5 would round to one past the 32-bit range,
// and converting such a double directly is undefined in C++, hence the ceiling.
TEST(RenderCall, SideEstimatesSaturate) {
  EXPECT_EQ(estimated_side_pixels(816.2), 817u);
  EXPECT_EQ(estimated_side_pixels(4294967295.5), 4294967295u);
  EXPECT_EQ(estimated_side_pixels(1e300), 4294967295u);
}

}  // namespace
}  // namespace qmd::document::render_call_test
