#pragma once

#include <QString>

// A random whole number from a to b - 1.
int RandomBelow(int a, int b);

// count digits, each drawn by RandomBelow(0, 9), so "0" to "8".
QString RandomDigits(int count);
