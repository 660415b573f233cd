// What the program's own memory gains is charged to the pages whose renderers worked while it
// grew, and what the pages that went held stops counting as the program's growth.
#include "vcl/browser/program_memory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int64_t MB = std::int64_t(1) << 20;

// A ledger whose reading of the program's memory is set by the test.
struct Ledger {
    std::int64_t memory = 100 * MB;
    vcl::TProgramMemory ledger{[this] { return memory; }};
};

} // namespace

TEST(ProgramMemory, GrowthIsChargedToTheWorkingRenderersByTheirWork) {
    Ledger l;
    const int busy = l.ledger.Open();
    const int light = l.ledger.Open();
    const int idle = l.ledger.Open();
    l.ledger.Probed(busy, 0);
    l.memory += 100 * MB;
    l.ledger.Probed(light, 5);
    l.ledger.Probed(busy, 15);
    // The first reading after the growth charged it to the one renderer known to work.
    EXPECT_EQ(l.ledger.Charge(light), 100 * MB);
    l.memory += 100 * MB;
    l.ledger.Probed(idle, 0);
    EXPECT_EQ(l.ledger.Charge(busy), 75 * MB);
    EXPECT_EQ(l.ledger.Charge(light), 125 * MB);
    EXPECT_EQ(l.ledger.Charge(idle), 0);
    EXPECT_EQ(l.ledger.Growth(), 200 * MB);
}

TEST(ProgramMemory, WhatTheProgramGivesBackLowersEveryChargeAlike) {
    Ledger l;
    const int a = l.ledger.Open();
    const int b = l.ledger.Open();
    l.ledger.Probed(a, 1);
    l.ledger.Probed(b, 3);
    l.memory += 80 * MB;
    l.ledger.Probed(a, 1);
    EXPECT_EQ(l.ledger.Charge(a), 20 * MB);
    EXPECT_EQ(l.ledger.Charge(b), 60 * MB);
    l.memory -= 40 * MB;
    l.ledger.Probed(a, 1);
    EXPECT_EQ(l.ledger.Charge(a), 10 * MB);
    EXPECT_EQ(l.ledger.Charge(b), 30 * MB);
    EXPECT_EQ(l.ledger.Growth(), 40 * MB);
    // Nothing below the least the program held.
    l.memory -= 60 * MB;
    l.ledger.Probed(b, 1);
    EXPECT_EQ(l.ledger.Charge(a), 0);
    EXPECT_EQ(l.ledger.Growth(), 0);
}

TEST(ProgramMemory, GrowthWhileNoRendererWorksIsNobodysCharge) {
    Ledger l;
    const int a = l.ledger.Open();
    l.ledger.Probed(a, 0);
    l.memory += 50 * MB;
    l.ledger.Probed(a, -1);
    EXPECT_EQ(l.ledger.Charge(a), 0);
    EXPECT_EQ(l.ledger.Growth(), 50 * MB);
}

TEST(ProgramMemory, APageThatGoesTakesItsChargeOutOfTheGrowth) {
    Ledger l;
    const int bomb = l.ledger.Open();
    const int other = l.ledger.Open();
    l.ledger.Probed(bomb, 20);
    l.memory += 400 * MB;
    l.ledger.Probed(bomb, 20);
    ASSERT_EQ(l.ledger.Charge(bomb), 400 * MB);
    l.ledger.Close(bomb);
    EXPECT_EQ(l.ledger.Charge(bomb), 0);
    // Before the program gives it back, it no longer counts; once it has, the growth is
    // measured from what the program holds.
    l.ledger.Probed(other, 0);
    EXPECT_EQ(l.ledger.Growth(), 0);
    l.memory -= 400 * MB;
    l.ledger.Probed(other, 0);
    EXPECT_EQ(l.ledger.Growth(), 0);
    l.memory += 10 * MB;
    l.ledger.Probed(other, 0);
    EXPECT_EQ(l.ledger.Growth(), 10 * MB);
    // An account closed twice, or never opened, changes nothing.
    l.ledger.Close(bomb);
    l.ledger.Close(99);
    l.ledger.Probed(99, 5);
    EXPECT_EQ(l.ledger.Growth(), 10 * MB);
}
