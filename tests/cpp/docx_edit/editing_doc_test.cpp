/*
 * Checks what a new EditingDoc starts with, what makes two of them differ, when the revision
 * moves, and which entries count as stories. Changes are made straight through write transactions
 * on the underlying document, each in its own block so that it has ended before the revision or
 * content is read.
 */
#include "docx_edit/editing_doc.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "fixture.hpp"

namespace qmd::edit::editing_doc_test {
namespace {

TEST(EditingDoc, ANewDocumentHasItsFiveEmptyRootsAndItsIdentifiers) {
  EditingDoc doc;
  const crdt::ReadTxn txn = doc.doc().read();
  for (std::string_view root : {"stories", "comments", "paragraphIds", "sourceParagraphIds", "session"}) {
    auto map = txn.root_map(root);
    ASSERT_TRUE(map) << root;
    EXPECT_EQ(map->len(txn), 0u);
  }
  EXPECT_EQ(doc.revision(), 0u);
  EXPECT_EQ(doc.doc().client_id(), 0xFFE0000000000001ull);
  // The form of a random (version 4) UUID: the third group starts with 4 and the fourth with 8, 9,
  // a or b.
  EXPECT_TRUE(std::regex_match(doc.doc().guid(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << doc.doc().guid();
  // The length is given because the origin starts with NUL bytes, at which a plain literal would
  // end.
  EXPECT_EQ(doc.local_origin(), std::string("\0\0\0\0\0\0\0\1", 8));
  EXPECT_EQ(doc.origin_bytes(EditOrigin::Local), doc.local_origin());
  EXPECT_EQ(doc.origin_bytes(EditOrigin::Agent), "agent");
  EXPECT_EQ(doc.origin_bytes(EditOrigin::Remote), "remote");
  EXPECT_EQ(doc.origin_bytes(EditOrigin::System), "system");
  // Each call uses up an id: the counter after the colon goes from 0 to 1.
  EXPECT_EQ(doc.next_local_id(), "1:0");
  EXPECT_EQ(doc.next_local_id(), "1:1");
  EXPECT_FALSE(doc.lock_session());
}

TEST(EditingDoc, DocumentsAndSeedsDifferWhereTheyMust) {
  EditingDoc a;
  EditingDoc b;
  EXPECT_NE(a.doc().guid(), b.doc().guid());
  EXPECT_EQ(a.doc().client_id(), b.doc().client_id());
  EXPECT_EQ(b.instance_number(), a.instance_number() + 1);
  // The same argument must still give a different seed on each call.
  EXPECT_NE(fresh_seed(7), fresh_seed(7));
}

TEST(EditingDoc, TheRevisionCountsOnlyTransactionsThatChangedSomething) {
  EditingDoc doc;
  { auto txn = doc.doc().write(doc.local_origin()); }
  { const crdt::ReadTxn read = doc.doc().read(); }
  // Neither a write transaction that changed nothing nor a read counts.
  EXPECT_EQ(doc.revision(), 0u);
  {
    auto txn = doc.doc().write("agent");
    ASSERT_TRUE(txn->root_map("session")->insert(txn.value(), "k", crdt::Value(1.0)).ok());
  }
  EXPECT_EQ(doc.revision(), 1u);
  {
    auto txn = doc.doc().write("agent");
    ASSERT_TRUE(txn->root_map("session")->remove(txn.value(), "k").ok());
  }
  EXPECT_EQ(doc.revision(), 2u);
}

TEST(EditingDoc, StoryTextFindsOnlyTexts) {
  EditingDoc doc;
  {
    auto txn = doc.doc().write(doc.local_origin());
    // This entry exists but holds a string, so it must be reported as not found, exactly like the
    // absent "hf:1".
    ASSERT_TRUE(txn->root_map("stories")->insert(txn.value(), "plain", crdt::Value("not a text")).ok());
    ASSERT_TRUE(txn->root_map("stories")->insert_text(txn.value(), "body").ok());
  }
  const crdt::ReadTxn txn = doc.doc().read();
  EXPECT_TRUE(story_text(txn, "body").ok());
  for (std::string_view id : {"plain", "hf:1"}) {
    auto r = story_text(txn, id);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(story_edit_error_display(r.error()), "story " + std::string(id) + " was not found");
  }
}

}  // namespace
}  // namespace qmd::edit::editing_doc_test
