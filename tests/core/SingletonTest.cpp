/*
 * Counts live objects to follow a singleton's life: nothing exists before the first request, later
 * requests share one object, and deletion ends it. A second delete changes nothing, and a new
 * request after it creates a fresh object.
 */
#include <gtest/gtest.h>

#include "app/core/Singleton.h"

namespace
{
struct Counted : Singleton<Counted>
{
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
} // namespace

TEST (Singleton, CreatesOnFirstUseAndEndsOnDelete)
{
    EXPECT_EQ (Counted::getInstanceWithoutCreating(), nullptr);
    auto* first = Counted::getInstance();
    EXPECT_EQ (first, Counted::getInstance());
    EXPECT_EQ (Counted::alive, 1);

    Counted::deleteInstance();
    EXPECT_EQ (Counted::alive, 0);
    EXPECT_EQ (Counted::getInstanceWithoutCreating(), nullptr);

    Counted::deleteInstance(); // ending twice is harmless
    Counted::getInstance();
    EXPECT_EQ (Counted::alive, 1);
    Counted::deleteInstance();
}
