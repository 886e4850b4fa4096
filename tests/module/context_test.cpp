/*
 * Checks how contexts share one resource group, how the current-context pointer follows deletion,
 * and how numbered slots own their buffers. A context built from another one uses the same
 * Resource, and the buffer manager reached through Module is the one of whichever context was made
 * current last. Ownership is seen through CountedBuffer, whose destructor raises a counter in the
 * test body, so the counter has to be declared before whatever holds the buffers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <morvel/disp/module.h>

#include "counted_buffer.h"

namespace {

using HbDi::Context;
using HbDi::VertexBuffer;
using morvel::test::CountedBuffer;

TEST(Context, SharedGroupFindsTheOtherContextsBuffers)
{
    int destroyed = 0;
    auto first = std::make_unique<Context>();
    EXPECT_FALSE(first->isSharing());
    auto second = std::make_unique<Context>(first.get());
    EXPECT_TRUE(first->isSharing());
    EXPECT_TRUE(second->isSharing());
    EXPECT_EQ(first->resource(), second->resource());

    Context alone;
    EXPECT_FALSE(alone.isSharing());
    EXPECT_NE(alone.resource(), first->resource());

    first->makeCurrent();
    auto* buffer = new CountedBuffer(VertexBuffer::Face, &destroyed);
    ASSERT_TRUE(HbDi::Module::bufMan().insert("part", 3, buffer));
    // The two buffers enter the group by different routes, the manager's insert and a resource
    // slot, so the final count of 2 shows that both routes own what they are given.
    first->resource()->set(0, new CountedBuffer(VertexBuffer::Face, &destroyed));

    second->makeCurrent();
    EXPECT_EQ(HbDi::Module::bufMan().find("part", 3, VertexBuffer::Face), buffer);
    alone.makeCurrent();
    EXPECT_EQ(HbDi::Module::bufMan().find("part", 3, VertexBuffer::Face), nullptr);

    // The group lives as long as its last member.
    first.reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_FALSE(second->isSharing());
    EXPECT_EQ(second->resource()->bufferManager()->find("part", 3, VertexBuffer::Face), buffer);
    second.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(Context, DeletingTheCurrentContextClearsIt)
{
    auto a = std::make_unique<Context>();
    auto b = std::make_unique<Context>();
    a->makeCurrent();
    // b is not current, so its deletion has to leave the pointer to a alone.
    b.reset();
    EXPECT_EQ(Context::currentContext(), a.get());
    a.reset();
    EXPECT_EQ(Context::currentContext(), nullptr);
    EXPECT_EQ(Context::gsCurrentContext, nullptr);
}

TEST(Resource, SlotsReplaceAndGrow)
{
    int destroyed = 0;
    Context context;
    HbDi::Resource* resource = context.resource();
    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ(resource->get(slot), nullptr);
    EXPECT_EQ(resource->get(20), nullptr);

    auto* first = new CountedBuffer(VertexBuffer::Face, &destroyed);
    resource->set(20, first);
    EXPECT_EQ(resource->get(20), first);
    resource->set(20, first);  // the stored pointer again: kept alive
    EXPECT_EQ(destroyed, 0);
    auto* second = new CountedBuffer(VertexBuffer::Face, &destroyed);
    resource->set(20, second);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(resource->get(20), second);
    resource->set(20, nullptr);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(resource->get(20), nullptr);
    // A negative slot number stores and finds a buffer too.
    resource->set(-3, new CountedBuffer(VertexBuffer::Face, &destroyed));
    EXPECT_NE(resource->get(-3), nullptr);
}

}  // namespace
