// Finding a page's objects by name through the index: the first of several objects of
// one name wins, as walking the page would find it, and the index follows the page when
// it is read again, emptied or changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/ObjectNameIndex.h"
#include "document/Page.h"
#include "docwriter/RecordWriter.h"
#include "support/DocumentTest.h"

namespace {

using ObjectList = CObjectNameIndex::ObjectList;

void Add(ObjectList& objects, const std::string& name, const std::string& tag) {
  auto o = std::make_unique<CPageObject>();
  o->m_strName = name;
  o->m_strText = tag;
  objects.push_back(std::move(o));
}

std::string Tag(const CPageObject* o) { return o != nullptr ? o->m_strText : "none"; }

TEST(ObjectNameIndex, FirstInDrawingOrderWinsExactlyOrInAnyCase) {
  ObjectList objects;
  Add(objects, "Lamp", "first Lamp");
  Add(objects, "LAMP", "LAMP");
  Add(objects, "Lamp", "second Lamp");
  Add(objects, "\xC9t\xE9", "accented");
  Add(objects, "", "unnamed");
  CObjectNameIndex index;
  struct Case {
    const char* name;
    bool ignoreCase;
    const char* found;
  };
  const Case cases[] = {
      {"Lamp", false, "first Lamp"},
      {"LAMP", false, "LAMP"},
      {"lamp", false, "none"},
      {"lamp", true, "first Lamp"},
      {"LAMP", true, "first Lamp"},
      {"\xC9t\xE9", false, "accented"},
      {"\xC9T\xE9", true, "accented"},
      // An object without a name is found by none.
      {"", false, "none"},
      {"", true, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tag(index.Find(objects, c.name, c.ignoreCase)), c.found) << c.name;
}

TEST(ObjectNameIndex, FollowsChangesOfTheList) {
  ObjectList objects;
  Add(objects, "a", "a");
  CObjectNameIndex index;
  EXPECT_EQ(Tag(index.Find(objects, "b", false)), "none");
  // Added and removed objects change the list's length.
  Add(objects, "b", "b");
  EXPECT_EQ(Tag(index.Find(objects, "b", false)), "b");
  objects.erase(objects.begin());
  EXPECT_EQ(Tag(index.Find(objects, "a", false)), "none");
  EXPECT_EQ(Tag(index.Find(objects, "b", true)), "b");
  // A rename is seen once the index is dropped.
  objects[0]->m_strName = "c";
  index.Invalidate();
  EXPECT_EQ(Tag(index.Find(objects, "b", false)), "none");
  EXPECT_EQ(Tag(index.Find(objects, "c", false)), "b");
}

class PageObjectIndex : public testsupport::DocumentTest {};

TEST_F(PageObjectIndex, APageReadAgainOrEmptiedIsFoundAnew) {
  docwriter::PageRecord record;
  record.objects.resize(3);
  record.objects[0].name = "one";
  record.objects[1].name = "two";
  record.objects[2].name = "three";
  CPage page;
  ReadBack(record, page);
  ASSERT_EQ(page.FindObject("two", FALSE), page.m_objects[1].get());
  EXPECT_EQ(page.FindObject("THREE", TRUE), page.m_objects[2].get());

  // The same number of objects, named otherwise.
  record.objects[1].name = "deux";
  ReadBack(record, page);
  EXPECT_EQ(page.FindObject("two", FALSE), nullptr);
  EXPECT_EQ(page.FindObject("deux", FALSE), page.m_objects[1].get());

  page.DeleteObjects();
  EXPECT_EQ(page.FindObject("one", FALSE), nullptr);
}

}  // namespace
