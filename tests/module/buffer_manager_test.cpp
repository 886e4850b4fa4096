/*
 * Checks the registry that holds vertex buffers by name, number and type, mainly who owns a buffer
 * at each moment. A successful insert hands the buffer to the manager, which deletes it on
 * replacement, erase, clear or its own destruction; a refused insert leaves it with the caller.
 * The buffers add to a shared counter when destroyed, so the tests can tell deletion from mere
 * removal. Inserting needs a current context, which the fixture sets up first, and refusals are
 * read back from a log file in the working directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <morvel/disp/module.h>

#include "counted_buffer.h"

namespace {

using HbDi::VertexBuffer;
using morvel::test::CountedBuffer;

// A file that cannot be opened yields an empty string, so a missing log fails a comparison instead
// of stopping the test.
std::string readLog()
{
    std::ifstream file("./log.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A current context whose group owns the manager under test.
class BufferManagerTest : public ::testing::Test {
protected:
    // The context must be current before a test starts, because insert refuses without one. The
    // manager pointer is borrowed from the context's resource group and is not deleted here.
    void SetUp() override
    {
        context_ = std::make_unique<HbDi::Context>();
        context_->makeCurrent();
        manager_ = context_->resource()->bufferManager();
    }

    // The log is made on demand by the first refusal.
    void TearDown() override { diModExit(); }

    CountedBuffer* make(VertexBuffer::Type type) { return new CountedBuffer(type, &destroyed_); }

    // Members are destroyed in reverse order, so the counter outlives the context and a buffer
    // deleted along with it can still count itself.
    int destroyed_ = 0;
    std::unique_ptr<HbDi::Context> context_;
    HbDi::BufferManager* manager_ = nullptr;
};

TEST_F(BufferManagerTest, SameTypeReplacesOtherTypesAppend)
{
    CountedBuffer* first = make(VertexBuffer::Face);
    CountedBuffer* second = make(VertexBuffer::Face);
    ASSERT_TRUE(manager_->insert("part", 5, first));
    ASSERT_TRUE(manager_->insert("part", 5, second));
    EXPECT_EQ(destroyed_, 1);
    EXPECT_EQ(manager_->find("part", 5, VertexBuffer::Undefine), second);

    CountedBuffer* pin = make(VertexBuffer::Pin);
    ASSERT_TRUE(manager_->insert("part", 5, pin));
    EXPECT_EQ(manager_->find("part", 5, VertexBuffer::Undefine), second);  // first of the list
    EXPECT_EQ(manager_->find("part", 5, VertexBuffer::Pin), pin);
    EXPECT_EQ(manager_->find("part", 5, VertexBuffer::Edge), nullptr);
    EXPECT_EQ(manager_->find("part", 6, VertexBuffer::Undefine), nullptr);
    EXPECT_EQ(manager_->find("other", 5, VertexBuffer::Undefine), nullptr);

    // Undefine acts as a wildcard here and removes both types under the key: one replaced buffer
    // plus these two makes 3.
    ASSERT_TRUE(manager_->erase("part", 5, VertexBuffer::Undefine));
    EXPECT_EQ(destroyed_, 3);
    EXPECT_EQ(manager_->find("part", 5, VertexBuffer::Undefine), nullptr);
}

TEST_F(BufferManagerTest, EraseByTypeAndUnknownKeys)
{
    CountedBuffer* face = make(VertexBuffer::Face);
    CountedBuffer* pin = make(VertexBuffer::Pin);
    manager_->insert("part", 1, face);
    manager_->insert("part", 1, pin);
    EXPECT_TRUE(manager_->erase("part", 1, VertexBuffer::Face));
    EXPECT_EQ(destroyed_, 1);
    EXPECT_EQ(manager_->find("part", 1, VertexBuffer::Undefine), pin);
    // Erasing a number or name that is not there counts as success and deletes nothing.
    EXPECT_TRUE(manager_->erase("part", 99, VertexBuffer::Undefine));
    EXPECT_TRUE(manager_->erase("none", 1, VertexBuffer::Undefine));
    EXPECT_EQ(destroyed_, 1);
}

TEST_F(BufferManagerTest, FindAllMatchesTheExactType)
{
    CountedBuffer* a = make(VertexBuffer::Face);
    CountedBuffer* b = make(VertexBuffer::Face);
    manager_->insert("part", 1, a);
    manager_->insert("part", 2, b);
    manager_->insert("part", 2, make(VertexBuffer::Pin));
    manager_->insert("other", 1, make(VertexBuffer::Face));

    std::vector<VertexBuffer*> faces = manager_->findAll("part", VertexBuffer::Face);
    ASSERT_EQ(faces.size(), 2u);
    // The order of the result is left open, so both orders are accepted.
    EXPECT_TRUE((faces[0] == a && faces[1] == b) || (faces[0] == b && faces[1] == a));
    EXPECT_EQ(manager_->findAll("part", VertexBuffer::Pin).size(), 1u);
    // Unlike in find and erase, Undefine is no wildcard in findAll.
    EXPECT_TRUE(manager_->findAll("part", VertexBuffer::Undefine).empty());
    EXPECT_TRUE(manager_->findAll("none", VertexBuffer::Face).empty());
}

TEST_F(BufferManagerTest, ClearNameKeepsOthersAndTheNameUsable)
{
    manager_->insert("a", 1, make(VertexBuffer::Face));
    manager_->insert("a", 2, make(VertexBuffer::Face));
    CountedBuffer* kept = make(VertexBuffer::Face);
    manager_->insert("b", 1, kept);

    manager_->clear("a");
    EXPECT_EQ(destroyed_, 2);
    EXPECT_EQ(manager_->find("a", 1, VertexBuffer::Undefine), nullptr);
    EXPECT_EQ(manager_->find("b", 1, VertexBuffer::Undefine), kept);
    CountedBuffer* again = make(VertexBuffer::Line);
    EXPECT_TRUE(manager_->insert("a", 1, again));
    EXPECT_EQ(manager_->find("a", 1, VertexBuffer::Line), again);

    manager_->clear();
    // The two buffers deleted with "a" are joined by the one kept under "b" and the one inserted
    // again, which makes 4.
    EXPECT_EQ(destroyed_, 4);
    EXPECT_EQ(manager_->find("b", 1, VertexBuffer::Undefine), nullptr);
}

TEST_F(BufferManagerTest, NullNamesAreRefusedAndLogged)
{
    diModInit();
    CountedBuffer* buffer = make(VertexBuffer::Face);
    EXPECT_FALSE(manager_->insert(nullptr, 1, buffer));
    EXPECT_FALSE(manager_->erase(nullptr, 1, VertexBuffer::Face));
    EXPECT_EQ(manager_->find(nullptr, 1, VertexBuffer::Face), nullptr);
    EXPECT_TRUE(manager_->findAll(nullptr, VertexBuffer::Face).empty());
    manager_->clear(nullptr);
    EXPECT_FALSE(manager_->insert("part", 1, nullptr));
    EXPECT_EQ(destroyed_, 0);  // a refused buffer stays the caller's
    delete buffer;
    // The whole log is compared, so it must hold the heading and one line for each of the six
    // refusals, in the order of the calls.
    EXPECT_EQ(readLog(),
              "Log start:\n"
              "vbo insert : the name can not be empty\n"
              "vbo erase : the name can not be empty\n"
              "vbo find : the name can not be empty\n"
              "vbo findAll : the name can not be empty\n"
              "vbo clear : the name can not be empty\n"
              "vbo insert : the buffer is null\n");
}

TEST_F(BufferManagerTest, InsertNeedsACurrentContext)
{
    // Clearing the current context makes insert fail even on a manager that belongs to a live
    // group: what counts is the global pointer, not the manager's owner.
    HbDi::Context::gsCurrentContext = nullptr;
    HbDi::BufferManager moduleWide;
    CountedBuffer* buffer = make(VertexBuffer::Face);
    EXPECT_FALSE(moduleWide.insert("part", 1, buffer));
    EXPECT_FALSE(manager_->insert("part", 1, buffer));
    EXPECT_EQ(destroyed_, 0);
    EXPECT_EQ(moduleWide.find("part", 1, VertexBuffer::Undefine), nullptr);
    delete buffer;
    EXPECT_NE(readLog().find("vbo insert : current context is null\n"), std::string::npos);
}

TEST_F(BufferManagerTest, AHeldBufferIsNeverDeletedByItsOwnInsert)
{
    CountedBuffer* buffer = make(VertexBuffer::Face);
    ASSERT_TRUE(manager_->insert("part", 1, buffer));
    // Again at the same place: nothing to do.
    EXPECT_TRUE(manager_->insert("part", 1, buffer));
    // Under another key it would get a second owner.
    EXPECT_FALSE(manager_->insert("part", 2, buffer));
    // Accepting the pointer under a second key would lead to it being deleted twice, once for each
    // key.
    EXPECT_FALSE(manager_->insert("other", 1, buffer));
    EXPECT_EQ(destroyed_, 0);
    EXPECT_EQ(manager_->find("part", 1, VertexBuffer::Face), buffer);
    EXPECT_EQ(manager_->find("part", 2, VertexBuffer::Undefine), nullptr);

    // Once erased, the same object may be registered again elsewhere.
    CountedBuffer* other = make(VertexBuffer::Face);
    // This replacement deletes the first buffer, so its pointer must not be used from here on; the
    // next insert takes a new object.
    ASSERT_TRUE(manager_->insert("part", 1, other));
    EXPECT_EQ(destroyed_, 1);
    EXPECT_TRUE(manager_->insert("part", 2, make(VertexBuffer::Face)));
}

TEST_F(BufferManagerTest, DestructorDeletesEverything)
{
    // The manager is created on the heap so that it can be destroyed before the counter is
    // checked. Two types share one key, which shows that whole lists are deleted and not just
    // their first entries.
    auto* manager = new HbDi::BufferManager;
    manager->insert("a", 1, make(VertexBuffer::Face));
    manager->insert("a", 1, make(VertexBuffer::Pin));
    manager->insert("b", 7, make(VertexBuffer::Stl));
    delete manager;
    EXPECT_EQ(destroyed_, 3);
}

TEST(VertexBufferType, NamesOfTheDump)
{
    EXPECT_STREQ(VertexBuffer::typeName(VertexBuffer::Face), "Face");
    EXPECT_STREQ(VertexBuffer::typeName(VertexBuffer::Stl), "Stl");
    // Values without a name, whether too large or negative, fall back to "Undefine" instead of
    // reading outside the names.
    EXPECT_STREQ(VertexBuffer::typeName(15), "Undefine");
    EXPECT_STREQ(VertexBuffer::typeName(-1), "Undefine");
}

}  // namespace
