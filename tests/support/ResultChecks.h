#pragma once

// Checks of a Result in a test: a failure fails the test with the failure's own words.

#include "model/Result.h"

#include <QTest>

#define QVERIFY_OK(expr)                                                                           \
    do {                                                                                           \
        const auto &twCheckedResult = (expr);                                                      \
        QVERIFY2(twCheckedResult.ok(), qPrintable(twCheckedResult.error()));                       \
    } while (false)
