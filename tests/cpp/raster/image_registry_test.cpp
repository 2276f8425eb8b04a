/*
 * Checks the strings that identify an image by scope, part and relationship id, and how a registry
 * behaves once it holds its maximum. The second test fills the registry with keys from the
 * function the first one pins down.
 */
#include "raster/image_registry.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qmd::raster::image_registry_test {
namespace {

TEST(ImageRegistry, KeysNameTheScopeAndTheIdUnchanged) {
  EXPECT_EQ(image_scope_key(ImageScope::Body, "ignored", "rId1"), "\x1FrId1");
  EXPECT_EQ(image_scope_key(ImageScope::HeaderFooter, "rId7", " rId1"), "hf:rId7\x1F rId1");
  EXPECT_EQ(image_scope_key(ImageScope::HeaderFooter, "", "rId1"), "hf:\x1FrId1");
  EXPECT_EQ(image_scope_key(ImageScope::Footnotes, "", "RID1"), "footnotes\x1FRID1");
  EXPECT_EQ(image_scope_key(ImageScope::Endnotes, "", "rId1"), "endnotes\x1FrId1");
  EXPECT_EQ(image_scope_from_name("header_footer"), ImageScope::HeaderFooter);
  EXPECT_FALSE(image_scope_from_name("Body"));
  EXPECT_FALSE(image_scope_from_name(""));
}

TEST(ImageRegistry, FullRegistryTakesOnlyKeysItHolds) {
  ImageRegistry registry;
  for (size_t i = 0; i < kMaxRegisteredImages; ++i) {
    // `i` makes each id distinct, so every `put` takes a new slot and the loop ends exactly at the
    // limit.
    const std::string key = image_scope_key(ImageScope::Body, "", "rId" + std::to_string(i));
    ASSERT_TRUE(registry.admits(key));
    registry.put(key, "old");
  }
  EXPECT_FALSE(registry.admits(image_scope_key(ImageScope::Footnotes, "", "rId0")));
  const std::string held = image_scope_key(ImageScope::Body, "", "rId0");
  EXPECT_TRUE(registry.admits(held));
  registry.put(held, "new");
  EXPECT_EQ(*registry.find(held), "new");
  EXPECT_EQ(registry.size(), kMaxRegisteredImages);
  // The body key starts with the byte 0x1F even though its scope prefix is empty, so a bare id
  // finds nothing.
  EXPECT_EQ(registry.find("rId0"), nullptr);
}

}  // namespace
}  // namespace qmd::raster::image_registry_test
