// What a pane learns of the other panes' renewals at a page change.
#include "vcl/browser/renewal_round.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace round = vcl::renewal_round;

// Panes that say whether they are due, each joined while the fixture lives; asks counts how
// often they were asked.
class RenewalRound : public ::testing::Test {
protected:
    RenewalRound() : due_(3, false) {
        for (size_t i = 0; i < due_.size(); ++i)
            round::Join(Pane(i), [this, i] {
                ++asks_;
                return static_cast<bool>(due_[i]);
            });
    }
    ~RenewalRound() override {
        for (size_t i = 0; i < due_.size(); ++i)
            round::Leave(Pane(i));
        NextPass();
    }
    const void* Pane(size_t i) const { return &due_[i]; }
    static void NextPass() { QCoreApplication::processEvents(); }

    std::vector<char> due_;
    int asks_ = 0;
};

TEST_F(RenewalRound, APaneLearnsOfAnotherThatIsDueNotOfItself) {
    EXPECT_FALSE(round::OthersRenewing(Pane(0))) << "none due";
    NextPass();
    due_[1] = true;
    EXPECT_TRUE(round::OthersRenewing(Pane(0)));
    EXPECT_FALSE(round::OthersRenewing(Pane(1)));
    EXPECT_TRUE(round::OthersRenewing(Pane(2)));
}

// The panes are given their pages one after the other in one pass: a pane renewed first is
// not due any more when the next ones ask, and they still renew with it.
TEST_F(RenewalRound, WhatWasDueHoldsForThePassAndIsAskedAgainInTheNext) {
    due_[0] = true;
    ASSERT_TRUE(round::OthersRenewing(Pane(1)));
    const int asked = asks_;
    due_[0] = false;
    EXPECT_TRUE(round::OthersRenewing(Pane(2)));
    EXPECT_EQ(asks_, asked) << "the panes are asked once a pass";
    NextPass();
    EXPECT_FALSE(round::OthersRenewing(Pane(2)));
}

TEST_F(RenewalRound, APaneThatLeftIsNotAskedAndNotCounted) {
    due_[2] = true;
    ASSERT_TRUE(round::OthersRenewing(Pane(0)));
    round::Leave(Pane(2));
    EXPECT_FALSE(round::OthersRenewing(Pane(0))) << "gone in the same pass";
    NextPass();
    const int asked = asks_;
    EXPECT_FALSE(round::OthersRenewing(Pane(0)));
    EXPECT_EQ(asks_, asked + 2);
}

} // namespace
