/*
 * Checks that local time is written by a strftime-like format.
 */
#include "remote/localtime.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

TEST(LocalTime, WrittenByTheFormat)
{
    const QString text = QString::fromStdString(remote::localTimeText("%Y-%m-%d %H:%M:%S"));
    // The clock is not fixed, so only the shape is checked; seconds may reach 60.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-[01]\\d-[0-3]\\d [0-2]\\d:[0-5]\\d:[0-6]\\d$").match(text).hasMatch())
        << text.toStdString();
    EXPECT_EQ(remote::localTimeText("plain"), "plain");
    EXPECT_EQ(remote::localTimeText(""), "");
}
