#pragma once
// The services the program installs for the menus.

// The text captions of the menus' buttons.
void InstallMenuServices();
