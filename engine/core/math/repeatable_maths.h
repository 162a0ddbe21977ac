#pragma once
// repeatable_maths: sine, cosine, exponential and natural logarithm that give the same bits on
// every machine. The C library chooses its code for these by processor feature at run time, so
// its last bit may differ between machines; these reduce the argument and evaluate fixed
// polynomials in double precision, then round once to float. Built without fast-math and
// without fused multiply-adds, so every compiler and processor follows the same steps.
//
// Accuracy: within one float ulp of the exact value (almost always the correctly rounded one)
// for every finite float argument of exp and log, and for sin and cos over |x| <= 1e6; beyond
// that the reduction loses bits but the result stays repeatable and within [-1, 1].

// sin(x); not a number or an infinity gives not a number.
[[nodiscard]] float repeatable_sin(float x);
// cos(x); not a number or an infinity gives not a number.
[[nodiscard]] float repeatable_cos(float x);
// repeatable_sin(x) and repeatable_cos(x), bit for bit, from one reduction of the argument.
void repeatable_sin_cos(float x, float& sin_x, float& cos_x);
// e^x: 0 below the smallest float, +infinity above the largest, not a number for not a number.
[[nodiscard]] float repeatable_exp(float x);
// ln(x): -infinity at 0, not a number below 0 or for not a number, +infinity at +infinity.
[[nodiscard]] float repeatable_log(float x);
