#pragma once

class QWidget;

// Point size for a window's font, from the logical DPI of the screen that
// holds it; 9 when the screen cannot be had.
int scalableFontSize(const QWidget *window);

// 10 points from 96 logical DPI up: Qt turns points into pixels through the
// logical DPI, so the text grows as a larger scale grows the widgets. Below
// 96 DPI (macOS reports 72) the size that keeps the pixel height of 10
// points at 96 DPI, rounded half to even. 9 for a DPI that is not positive.
int scalableFontSize(double logicalDpi);
