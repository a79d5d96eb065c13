// The start-up timing line: labelled marks of the milliseconds since start,
// written to the log pane once the System page is set up.
#pragma once

constexpr int kTimingLineCapacity = 5520;

void TimingMark(const char* label);
const char* TimingLine();
