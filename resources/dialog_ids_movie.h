// The movie settings dialog: its template number and control ids.
#pragma once

const int DIALOG_MOVIE_SETTINGS = 284;

enum MovieSettingsControl {
    IDC_MOVIE_TIMING_GROUP = 1453,
    IDC_MOVIE_TOOL_CHANGE = 1404,
    IDC_MOVIE_AXIS_CHANGE = 1405,
    IDC_MOVIE_EACH_BLOCK = 1406,
    IDC_MOVIE_UPDATE = 1408,
    IDC_MOVIE_NAME_GROUP = 1454,
    IDC_MOVIE_FILE_NAME = 1410,
    IDC_MOVIE_AUTO_NAME = 1411,
    IDC_MOVIE_KEEP_PANELS = 1412,
};
