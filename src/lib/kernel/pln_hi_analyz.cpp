/*
 * Constructors of the plane analysis: its plane starts as the identity.
 */
#include "kernel.h"

PlnHiAnalyz::Item::Item(double value) : value(value) {}

PlnHiAnalyz::PlnHiAnalyz() : plane(TgIdentMat) {}
