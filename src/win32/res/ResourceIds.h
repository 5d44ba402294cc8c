// Resource and control ids of the Windows desktop program; read by the resource compiler
// and by the C++ code, so only #define lines.
#pragma once

#define IDD_ABOUT 100
#define IDS_ABOUT 101
#define IDD_MAIN 102
#define IDI_APP 128

// The system menu's About entry.
#define IDM_ABOUT 16

// The main window's controls.
#define IDC_FORMAT 3
#define IDC_TRANSFER_FIRMWARE 5
#define IDC_EDIT_FILE 6
#define IDC_TRANSFER_FILE 7
#define IDC_EDIT_LIST 8
#define IDC_TRANSFER_LIST 9
#define IDC_NEW_FILE 10
#define IDC_NEW_LIST 11
#define IDC_INFO 12
#define IDC_CLEAN_FILE 13
#define IDC_FILE_MANAGEMENT 15
#define IDC_SURVEY_FIELDS 16
#define IDC_OFFLOAD 17
#define IDC_CARD_SELECTOR 1000
#define IDC_STATUS_PANE 1001
#define IDC_EXIT 1003
#define IDC_REFRESH 1004
#define IDC_PROGRESS 1005
#define IDC_HELP_BUTTON 1006

// The About box's lines.
#define IDC_ABOUT_VERSION 1100
#define IDC_ABOUT_PUBLISHER 1101

// Controls that no code addresses (group boxes, the About icon).
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
