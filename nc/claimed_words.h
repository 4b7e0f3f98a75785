// The meanings the codes of a block give the words they take (nc/word_grammar.h declares them): each
// word a code claims is read here with the reading rule of its row and carried out, and the call of
// the block (M97, M98, M198 with their P and L) and its return (M99) are made once its words are read.
#pragma once

#include "platform/os/paths.h"  // kPathSize
#include "nc/word_grammar.h"

// Reads the word whose address (first letter: letter) was claimed and whose value text starts at
// *position with the meaning claim gives it; by is the code that took it. Returns a WordScanResult.
int ReadClaimedWord(const CodeWord* claim, const CodeGrammar* by, char letter, int* position, const char* line);
// The same for a word the block's end reads (JudgeBlockWords): the position is behind its address.
void ReadDeferredWord(const CodeWord* claim, const CodeGrammar* by, int* position, const char* line);

// The value of a word read by the rule unit (nc/word_grammar.h); the position moves as that reader
// moves it.
double ReadValueByUnit(int unit, int* position, const char* line);

// The sub-program call or return a block asks for, made once all its words are read.
enum BlockCallKind {
    BLOCK_CALL_NONE = 0,
    BLOCK_CALL_MEMORY = 1,  // M98 P: the sub-program after the program's end
    BLOCK_CALL_FILE = 2,    // M198 P, M98 <name>: a sub-program file
    BLOCK_CALL_LOCAL = 3,   // M97 P: from block N of the program's own file
    BLOCK_RETURN = 4        // M99
};
struct BlockCall {
    int kind;              // BlockCallKind
    int code;              // the M code that asked for it
    int program;           // P of M98, M198 (-1 none)
    int sequence;          // P of M97 (-1 none)
    int repeat;            // L: how many times the sub-program runs (1 when not given)
    int repeatGiven;       // an L gave the repeat count
    int programCount;      // the repeat count written before the program number in P (0 none)
    char name[kPathSize];  // the file name between "<" and ">" ("" none)
    int nameTooLong;       // 1: the name between "<" and ">" is longer than any file name
};
extern BlockCall g_BlockCall;  // cleared at the start of every text block

// Notes that the M code asks for the call or return (its words follow).
void BeginBlockCall(int kind, int code);
// Makes the block's call or return: a call the block gave no program for is named with its block.
void MakeBlockCall(const char* line, int scanEnd);
