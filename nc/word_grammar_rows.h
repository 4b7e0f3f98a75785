// Between the code tables (word_grammar_tables.cpp) and their look-ups (word_grammar.cpp): the rows and
// the modal claimants, which the look-ups index on first use.
#pragma once

#include "nc/word_grammar.h"

struct GrammarTables {
    CodeGrammar* rows;
    int rowCount;
    CodeGrammar* vectorMode;                 // the vector mode (tool centre mode 2): Q, and I, J, K of a straight move
    CodeGrammar* heidenhainCycleInForce;     // a HEIDENHAIN cycle called, until a straight or arc block ends it
    CodeGrammar* heidenhainIsoCycleDefined;  // a HEIDENHAIN ISO cycle defined (G72 to G89): its P words
    CodeGrammar* heidenhainCycleDefined;     // a HEIDENHAIN cycle 200 up defined: its Q parameter lines
    CodeGrammar* heidenhainDatumCycle;       // cycle 247 defined: its Q339 line
};

GrammarTables GetGrammarTables();
