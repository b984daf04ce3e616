#pragma once

#include "foundation/zorutils/string.h"

#include <climits>
#include <optional>

// A cache sequence is named by a pattern whose file name holds frame tokens: a run of "#", a
// conversion such as "%04d", or "<frame>" with the same options, as in "<frame04>". Tokens in the
// folder are ordinary text.

/// Stands for "no frame number".
constexpr int noFrameNumber = INT_MAX;

/// The pattern with each token replaced by the frame number or, for `noFrameNumber`, by the first
/// 15 characters of `wildcard`. Empty for a null pattern and when memory runs out.
ZORUtils::ZorString makeFrameFileName(const char* pattern, int frame, const char* wildcard = "");

/// False for null.
bool hasFrameToken(const char* pattern);

/// Where a number stands in a text: the indices of its sign or first digit and of its last digit.
struct FrameDigits {
    int start;
    int end;
};

/// Finds the last number of the file name before its extension.
std::optional<FrameDigits> findFrameDigits(const char* name);

/// The number that `findFrameDigits` finds, or `noFrameNumber`.
int getFrameNumber(const char* name);

/// The number that stands in the file name wherever the pattern has "*", or `noFrameNumber` when
/// the two differ elsewhere or the numbers disagree. Folders and extensions are not compared.
int matchFrameNumber(const char* name, const char* wildcardPattern);

/// The text after the last "." of the path, in lower case; empty when there is none.
ZORUtils::ZorString getFileExtension(const char* path);
