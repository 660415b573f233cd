// Runs first in the main frame's document of a load the program sent beyond the former
// page's reach (window_name.cpp): the name that page gave the window is not the new page's.
window.name = '';
