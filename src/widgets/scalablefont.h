#pragma once

class QWidget;

// Point size for the window's font: 10 - (logical DPI / physical DPI - 1.1)
// * 4, rounded half to even; 9 when the screen cannot be had.
int scalableFontSize(const QWidget *window);

// The same rule for given resolutions (0 physical DPI gives 9).
int scalableFontSize(double logicalDpi, double physicalDpi);
