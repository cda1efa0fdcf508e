// RefPtr: no implicit way back to a raw pointer, comparisons by the object held, and the engine's
// RefPtr overloads keep a fresh object alive by handing it to its new owner.
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace engine;

// A raw pointer must be asked for with get(), so it cannot quietly outlive its only owner.
static_assert(!std::is_convertible_v<RefPtr<Node>, Node*>);
// A const lvalue is checked here as well as the rvalue above, and on a derived type, so a
// conversion operator added for just one of these forms still breaks the build.
static_assert(!std::is_convertible_v<const RefPtr<Sprite>&, Node*>);
// Upcasting between RefPtrs must stay implicit: spriteAsNode below is initialised this way from a
// RefPtr<Sprite>.
static_assert(std::is_convertible_v<RefPtr<Sprite>, RefPtr<Node>>);

TEST(RefPtr, ComparesTheObjectHeldWithRefPtrsRawPointersAndNull) {
    RefPtr<Node> node = Node::create();
    RefPtr<Node> sameNode = node;
    RefPtr<Sprite> sprite = Sprite::create();
    RefPtr<Node> spriteAsNode = sprite;
    RefPtr<Node> empty;
    Node* raw = node.get();
    const Node* constRaw = node.get();

    struct Case { bool equal; bool expected; const char* why; };
    // Each comparison runs while the table is built, so the loop sees two bools and no operands.
    // The text in why is what tells a reader which row failed.
    const Case cases[] = {
        {node == sameNode, true, "two RefPtrs to one node"},
        {node != sameNode, false, "!= is the negation"},
        {node == spriteAsNode, false, "different objects"},
        {sprite == spriteAsNode, true, "same object through a derived and a base RefPtr"},
        {node == raw, true, "RefPtr == the raw pointer it holds"},
        {raw == node, true, "raw pointer == RefPtr"},
        {node != constRaw, false, "a pointer to const compares too"},
        {sprite != raw, true, "a RefPtr against another object's pointer"},
        {empty == nullptr, true, "an empty RefPtr equals nullptr"},
        {nullptr == empty, true, "either order"},
        {node == nullptr, false, "a held node is not null"},
        {nullptr != node, true, "either order"},
        {empty == static_cast<Node*>(nullptr), true, "an empty RefPtr equals a null raw pointer"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.equal, c.expected) << c.why;
}

// The RefPtr returned by create() is a temporary that dies at the end of its statement. After that
// the parent's reference must be the one that is left, giving a count of 1.
TEST(RefPtr, AFreshObjectGivenToItsOwnerStaysAliveWithOneReference) {
    RefPtr<Node> parent = Node::create();
    parent->addChild(Sprite::create());
    parent->addChild(Sprite::create(), 3);
    parent->addChild(Sprite::create(), 4, 7);
    parent->addChild(Node::create(), 5, std::string("named"));
    // Stops the test on a wrong count, because the loop below would pass without checking anything
    // if the list were empty.
    ASSERT_EQ(parent->getChildrenCount(), 4u);
    // Children are visited by reference on purpose: copying the RefPtr into the loop variable
    // would add a reference and make the count 2.
    for (const RefPtr<Node>& child : parent->getChildren()) {
        EXPECT_EQ(child->getParent(), parent.get());
        EXPECT_EQ(child->referenceCount(), 1u) << "only the parent holds it";
    }
    EXPECT_EQ(parent->getChildByTag(7)->getLocalZOrder(), 4) << "z order and tag forwarded";
    ASSERT_NE(parent->getChildByName("named"), nullptr) << "name forwarded";
    EXPECT_EQ(parent->getChildByName("named")->getLocalZOrder(), 5);
}
