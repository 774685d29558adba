#pragma once

// QTRY_COMPARE, QTRY_VERIFY and QTRY_VERIFY2 as every Qt 6 builds them without a warning:
// Qt 6.8's narrow their timeout's std::chrono count to int in the test's own code
// (-Wconversion). Each handles events until its condition holds, for 5 s at most, then checks
// it as QCOMPARE or QVERIFY does, so that a failure says what it saw.
#include <QTest>

#define WAIT_COMPARE(actual, expected)                                                             \
    do {                                                                                           \
        static_cast<void>(QTest::qWaitFor([&] { return (actual) == (expected); }));                \
        QCOMPARE(actual, expected);                                                                \
    } while (false)

#define WAIT_VERIFY(condition)                                                                     \
    do {                                                                                           \
        static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>(condition); }));          \
        QVERIFY(condition);                                                                        \
    } while (false)

#define WAIT_VERIFY2(condition, message)                                                           \
    do {                                                                                           \
        static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>(condition); }));          \
        QVERIFY2(condition, message);                                                              \
    } while (false)
