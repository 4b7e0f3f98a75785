// A long program for the window tests that act while a run still cuts: a zigzag over the demo's work,
// layer by layer (39 layers of 70 passes).
#pragma once
#include <cstdio>
#include <string>

// The program with the given program number (O word).
inline std::string MakeZigzagProgram(int number)
{
    std::string text = "%\nO" + std::to_string(number) +
                       "\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X5. Y5.\nG43 H1 Z50.\nZ2.\n";
    char line[64];
    for (int layer = 1; layer < 40; ++layer) {
        std::snprintf(line, sizeof line, "G01 Z%.1f F150.\n", -0.1 * layer);
        text += line;
        for (int i = 0; i < 70; ++i) {
            std::snprintf(line, sizeof line, "G01 X%d. Y%d. F800.\nY%d.\n", i % 2 == 0 ? 95 : 5, 5 + i, 6 + i);
            text += line;
        }
    }
    return text + "G00 Z50.\nM30\n%\n";
}
