#!/bin/sh
# Draws the toolbar's icon pictures into resources/toolbar/ (kept in the
# repository; run again only to change them). Tool icons carry the colour
# the toolbar replaces (#3070E0) at their marker pixels; command icons are
# black and are recoloured whole to contrast with the toolbar.
set -e
IM=${IM:-convert-im6.q16}
out=$(dirname "$0")/../resources/toolbar
M='#3070E0'
G='#505050'
K='#000000'
icon() { name=$1; shift; "$IM" -size 26x26 xc:none +antialias "$@" "PNG32:$out/$name.png"; }

icon pen -stroke "$G" -strokewidth 9 -draw "line 20,3 8,15" -stroke "$M" -strokewidth 7 -draw "line 20,3 8,15" -stroke none -fill "$G" -draw "polygon 3,23 4,16 10,21"
icon freehandarrow -fill none -stroke "$G" -strokewidth 5 -draw "polyline 3,22 8,16 6,12 12,10 17,8" \
    -stroke "$M" -strokewidth 3 -draw "polyline 3,22 8,16 6,12 12,10 17,8" \
    -stroke "$G" -strokewidth 1 -fill "$M" -draw "polygon 23,2 13,5 20,12"
icon spray -stroke "$G" -fill "$M" -draw "rectangle 8,11 18,24" -stroke none -fill "$G" -draw "rectangle 11,6 15,10" \
    -draw "rectangle 19,4 20,5" -draw "rectangle 22,7 23,8" -draw "rectangle 21,1 22,2"
icon marker -stroke "$G" -strokewidth 11 -draw "line 20,2 7,15" -stroke "$M" -strokewidth 9 -draw "line 20,2 7,15" -stroke none -fill "$G" -draw "polygon 2,24 3,17 9,22" \
    -fill "$M" -draw "rectangle 12,22 24,24"
icon eraser -stroke "$G" -strokewidth 11 -draw "line 9,17 20,6" -stroke "$M" -strokewidth 9 -draw "line 9,17 20,6" -stroke none -fill "$G" -draw "polygon 3,17 8,12 14,18 9,23"
icon rectangle -fill none -stroke "$G" -strokewidth 5 -draw "rectangle 3,5 23,21" -stroke "$M" -strokewidth 3 -draw "rectangle 3,5 23,21"
icon line -stroke "$G" -strokewidth 5 -draw "line 4,4 22,22" -stroke "$M" -strokewidth 3 -draw "line 4,4 22,22"
icon arrow -stroke "$G" -strokewidth 5 -draw "line 4,22 17,9" -stroke "$M" -strokewidth 3 -draw "line 4,22 17,9" \
    -stroke "$G" -strokewidth 1 -fill "$M" -draw "polygon 23,3 13,5 21,13"
icon floodfill -fill "$G" -draw "polygon 3,9 11,2 19,10 11,17" -stroke "$G" -fill "$M" -draw "rectangle 16,12 20,21" \
    -draw "rectangle 2,22 14,24"
# Commands.
icon desktop -fill none -stroke "$K" -strokewidth 2 -draw "rectangle 3,4 22,17" -draw "line 12,18 12,21" \
    -draw "line 7,22 17,22"
icon text -fill "$K" -draw "rectangle 5,4 20,7" -draw "rectangle 11,4 14,22" -draw "rectangle 9,20 16,22"
icon stamp -fill "$K" -draw "rectangle 10,3 15,12" -draw "rectangle 4,13 21,17" -draw "rectangle 3,20 22,22"
icon undo -fill none -stroke "$K" -strokewidth 3 -draw "arc 5,6 22,21 180,90" -stroke none -fill "$K" \
    -draw "polygon 2,14 9,14 5,8"
icon clearall -fill none -stroke "$K" -strokewidth 3 -draw "line 5,5 20,20" -draw "line 20,5 5,20"
icon drawonce -fill "$K" -draw "polygon 14,2 6,14 12,14 10,24 19,10 13,10"
icon selectarea -fill none -stroke "$K" -strokewidth 2 -draw "line 3,5 8,5" -draw "line 12,5 17,5" -draw "line 21,5 22,5" -draw "line 3,20 8,20" -draw "line 12,20 17,20" -draw "line 21,20 22,20" -draw "line 3,9 3,16" -draw "line 22,9 22,16"
icon additional -fill "$K" -draw "rectangle 3,6 22,7" -draw "rectangle 3,12 22,13" -draw "rectangle 3,18 22,19" \
    -draw "rectangle 7,4 9,9" -draw "rectangle 15,10 17,15" -draw "rectangle 10,16 12,21"
icon settings -fill none -stroke "$K" -strokewidth 3 -draw "circle 12,12 12,6" -stroke none -fill "$K" \
    -draw "rectangle 11,1 13,4" -draw "rectangle 11,20 13,23" -draw "rectangle 1,11 4,13" -draw "rectangle 20,11 23,13"
icon grip -fill "$K" -draw "rectangle 6,10 7,11" -draw "rectangle 10,10 11,11" -draw "rectangle 14,10 15,11" \
    -draw "rectangle 18,10 19,11" -draw "rectangle 6,14 7,15" -draw "rectangle 10,14 11,15" \
    -draw "rectangle 14,14 15,15" -draw "rectangle 18,14 19,15"
