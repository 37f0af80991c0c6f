// SPDX-License-Identifier: MIT
#pragma once

// Pixel width of a row's usage bar: the bar column's width times the row's share divided by
// the largest share, in double precision and in that order, cut toward zero. A result that
// is not finite (a largest share of 0, a share that is not a number) gives 0. Three equal
// shares in a 400-pixel column give 399: 400 * 333.3333333333333 / 333.3333333333333 is
// 399.99999999999994.
int UsageBarWidth(int cxGraphColumn, double dPermille, double dMaxPermille);
