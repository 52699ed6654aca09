#pragma once
// The choices of a trial: the word-training set (the target and foils that
// resemble it as the training level asks), the psychophysics pair, the
// adaptive subset of a test trial, and the look-ups of a word's token by
// talker. The main view calls these and adds the pictures and the sorting.
#include <array>
#include <string>

#include "document/DocLimits.h"
#include "platform/Random.h"

class CPravolinDoc;

namespace pv {

using ChoiceTokens = std::array<int, MaxChoices>;

// How many of the three phoneme positions (category rows 0..2) two tokens share.
int sharedPositions(const CPravolinDoc& d, int a, int b);

// The word-training set of the current trial, without pictures and sorting:
// ChoiceCount, the target's drawn button (TokenAnswer), the tokens on the
// buttons and their captions. With an automatic subject or during a preview
// the set is the target alone. A level asking for more choices than the
// tokens can give gets the choices there are (ChoiceCount shrinks).
void buildWordChoiceSet(CPravolinDoc& d, ChoiceTokens& choiceToken, Random15& random);
// The target and its paired foil (PSYCHOPHYSICS=YES).
void buildPsychophysicsChoiceSet(CPravolinDoc& d, ChoiceTokens& choiceToken, Random15& random);
// The text with every written backslash-n turned into a line break.
std::string withLineBreaks(const std::string& text);
// Caption of choice i from its token (file name or first text); the choice
// is offered.
void setChoiceCaption(CPravolinDoc& d, int i, int token);
// The offered subset of a test trial: the correct choice and one random
// member of each of its subsets, all different (ChoiceOffered). A subset
// whose members are all taken already is passed over.
void pickSubset(CPravolinDoc& d, Random15& random);

// The first token of the trial order that is the same word as `t` and
// whose talker suits the presentation (-1 when none).
int findTalkerForPreview(const CPravolinDoc& d, int t);
int findTalkerForPresentation(const CPravolinDoc& d, int t);
// The same word as `t` said by the talker of token `w`.
int findSameTalker(const CPravolinDoc& d, int t, int w);

}  // namespace pv
