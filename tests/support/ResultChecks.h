#pragma once

// Checks of a Result in a test: a failure fails the test with the failure's own words.

#include "model/Result.h"

#include <QTest>
#include <utility>

#define QVERIFY_OK(expr)                                                                           \
    do {                                                                                           \
        const auto &twCheckedResult = (expr);                                                      \
        QVERIFY2(twCheckedResult.ok(), qPrintable(twCheckedResult.error()));                       \
    } while (false)

// Checks a Result and moves its value into `target`.
#define QVERIFY_TAKE(target, expr)                                                                 \
    do {                                                                                           \
        auto twTakenResult = (expr);                                                               \
        QVERIFY2(twTakenResult.ok(), qPrintable(twTakenResult.error()));                           \
        target = std::move(twTakenResult).value();                                                 \
    } while (false)
