# Controller definition of the batch demo: a FANUC-type control in millimetres.
NAME(MAX20)= FANUC DEMO
UNIT= 1/1000
DECIMAL POINT= NORMAL
INITIAL PLANE= XY
R-TOLERANCE= 0.01
CHECK F0= YES
# G54 puts the program origin at machine X 20, Y 15 on the top face of the work.
MEMORY G54= (20,15,0,0,0)
# No H memories: they stay 0, so "G43 H1" in the program keeps the programmed point at the tool tip.
# A cutter too large for a concave arc under G41/G42 (its radius offset above the arc's radius) stops
# the run with "Over Offset - Reverse Arc!", as the control refuses such a program.
CHECK REVERSE ARC= YES
# The gouges of G41/G42 (an inner corner the cutter cannot reach, an arc it is too large for) stop a
# run in the window and are listed in alarm.txt; a batch run that met one ends with exit code 1.
CHECK RADIUS OFFSET= STOP+LIST
