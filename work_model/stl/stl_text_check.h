// The grammar of a text STL, read whole before any facet of it is used, and what a load that could not
// use an STL file (text or binary) found at fault, for the record that names it.
#pragma once
#include <string>

// Reads the text STL at path whole and checks every line against the grammar
//     solid [name]
//       facet normal n n n
//         outer loop
//           vertex x y z        (three of them)
//         endloop
//       endfacet                (the facets repeated, or none)
//     endsolid [name]
// keywords in either case ("end loop", "end facet", "end solid" also in two words), blanks and tabs
// around the words, blank lines anywhere; each number read whole (a sign, digits with a point, an
// exponent) and finite. Any other line, a line out of its place, text after "endsolid" or a file that
// ends before it is refused with the line (NoteStlFault). When box is 1, minOut and maxOut get the box
// of all vertices after the import scale and mirror options (when they are on), starting at 9999999 /
// -9999999. Returns the facet count, STL_DATA_ERROR (the file cannot be opened, or is refused) or
// STL_ABORTED (a request to end the program came while it was read).
int CheckStlText(const char* path, int box, double minOut[3], double maxOut[3]);

// What made the last STL read of the calling thread fail, for its record: the file's own fault
// ("line 7, vertex a b c: a vertex is three numbers") or one the loader found (no volume). Each thread
// keeps its own; a load clears it before it starts.
void ClearStlFault();
void NoteStlFault(const char* english, const char* japanese);
// The fault noted since the last clear, in English or Japanese; "" when none was noted.
std::string GetStlFault(int english);
