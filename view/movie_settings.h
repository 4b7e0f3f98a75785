// The movie settings dialog (template 284) is declared with the movie recording.
#pragma once
#include "view/movie_recording.h"
