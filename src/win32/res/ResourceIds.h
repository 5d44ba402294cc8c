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

// The profile editor (dialog 129).
#define IDD_PROFILE_EDITOR 129
#define IDC_PROFILE_NAME 1006
#define IDC_RECORDING_MODE 1008
#define IDC_TIME_EXPANSION 1009
#define IDC_PRE_TRIGGER_TIME 1010
#define IDC_POST_TRIGGER_TIME 1011
#define IDC_REPLAY_MODE 1012
#define IDC_TRIGGER_COUNT 1013
#define IDC_PULSE_TIME 1014
#define IDC_WINDOW_TIME 1015
#define IDC_FILE_SPACING_TIME 1016
#define IDC_SAMPLING_FREQUENCY 1017
#define IDC_SAVE_MODE 1018
#define IDC_TRIGGER_SOURCE 1019
#define IDC_HP_FILTER 1020
#define IDC_LED_INTENSITY 1021
#define IDC_HP_FILTER_LABEL 1022

// The profile collection dialog (dialog 131).
#define IDD_PROFILE_COLLECTION 131
#define IDC_PROFILE_LIST 1008
#define IDC_ADD_NEW 3
#define IDC_ADD_SAVED 4
#define IDC_DELETE_PROFILE 5
#define IDC_SAVE_PROFILE 6
#define IDC_EDIT_PROFILE 7

// The play list dialog (dialog 132).
#define IDD_PLAY_LIST 132
#define IDC_PLAY_LIST 1008
#define IDC_PLAY_ADD 3
#define IDC_PLAY_DELETE 5
#define IDC_PLAY_MOVE_UP 6
#define IDC_PLAY_MOVE_DOWN 7

// The file management list (dialog 134).
#define IDD_FILE_MANAGEMENT 134
#define IDC_FILE_LIST 1026
#define IDC_LIST_COPY_RENAME 1029
#define IDC_LIST_EXPORT 1030

// The copy and rename dialog (dialog 136).
#define IDD_COPY_AND_RENAME 136
#define IDC_COPY_DESTINATION 1029
#define IDC_COPY_BROWSE 1030
#define IDC_COPY_WITH_DATE 1031
#define IDC_COPY_PREFIX 1032
#define IDC_COPY_SUFFIX 1033

// The data file information dialog (dialog 133); "Save" is command 2.
#define IDD_FILE_INFO 133
#define IDC_INFO_PATH 1025
#define IDC_INFO_GPS_TIME 1026
#define IDC_INFO_LATITUDE 1028
#define IDC_INFO_LONGITUDE 1029
#define IDC_INFO_FIRMWARE 1030
#define IDC_INFO_DATE 1031
#define IDC_INFO_RECORDER_NAME 1032

// The survey metadata dialog: GUANO fields, zone and time expansion of cleaned copies.
#define IDD_SURVEY_FIELDS 140
#define IDC_SURVEY_TEXT_LABEL 1101
#define IDC_SURVEY_TEXT 1102
#define IDC_SURVEY_ZONE_LABEL 1103
#define IDC_SURVEY_ZONE 1104
#define IDC_SURVEY_TIME_EXPANSION_LABEL 1105
#define IDC_SURVEY_TIME_EXPANSION 1106

// The offload dialog.
#define IDD_OFFLOAD 141
#define IDC_OFFLOAD_CARD 1201
#define IDC_OFFLOAD_ARCHIVE 1202
#define IDC_OFFLOAD_BROWSE 1203
#define IDC_OFFLOAD_SITE 1204
#define IDC_OFFLOAD_NAME 1205
#define IDC_OFFLOAD_RECOVER 1206
#define IDC_OFFLOAD_PROGRESS 1207
