#!/bin/sh
# Draws the room example's images with ImageMagick (run from examples/room).
set -e
F=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
cd images
convert -size 1024x768 gradient:'#3b2f2a'-'#1c1714' -fill '#5a4636' -draw 'rectangle 0,560 1024,768' \
  -fill '#6b4a2e' -draw 'rectangle 100,168 300,568' -fill '#c9a55a' -draw 'circle 270,380 278,380' \
  -fill '#4e3a28' -draw 'rectangle 640,420 880,568' -fill '#7a5a3a' -draw 'rectangle 660,440 860,500' room.png
convert -size 200x400 xc:'#ffe9a833' -stroke '#ffe9a8' -strokewidth 6 -fill none -draw 'rectangle 3,3 196,396' door_hover.png
convert -size 200x60 xc:'#ffe9a833' -stroke '#ffe9a8' -strokewidth 4 -fill none -draw 'rectangle 2,2 197,57' drawer_hover.png
i=0
for c in '#f5c542' '#f0a830' '#ffd966'; do
  convert -size 64x96 xc:none -fill '#2b2b2b' -draw 'rectangle 24,0 40,12' \
    -fill "$c" -draw "ellipse 32,54 $((20 + i * 2)),$((30 + i)) 0,360" lantern_$i.png
  i=$((i + 1))
done
convert -size 160x220 xc:'#d8cfb8' -fill '#8a2f2f' -draw 'circle 80,90 80,40' -fill '#333' -font $F -pointsize 20 \
  -annotate +30+190 'WANTED' poster.png
convert -size 160x220 xc:'#d8cfb8' -fill '#2f5a8a' -draw 'rectangle 30,40 130,140' -fill '#333' -font $F -pointsize 20 \
  -annotate +40+190 'FOUND' poster_found.png
convert -size 96x64 xc:none -fill '#222' -draw 'ellipse 48,40 36,20 0,360' -draw 'circle 80,22 80,8' cat.png
