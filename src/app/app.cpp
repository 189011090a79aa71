// The program's windows; one folder per window below this one.
