// Resource ids of the about box (read by C++ and windres).
#pragma once

#define IDD_ABOUTBOX 15
#define IDC_ABOUT_OK 1
#define IDC_ABOUT_LOGO 4542       // the picture (owner-drawn button)
#define IDC_ABOUT_TEXT 4544       // the caller's text
#define IDC_ABOUT_GROUP 4546
#define IDC_ABOUT_CREDITS_AREA 4548  // hidden: the picture's size in the credits view

// The credits text: resource type "TEXT", lines ended by CR LF, a NUL at the
// end; a line beginning with the two characters \b is a heading.
#define IDR_ABOUT_CREDITS 90
