#!/usr/bin/env python3
"""Writes the main window skin of each edition (mainui_<code>.xml).

The four editions share one layout, a 4 x 3 grid of books in a 1180 x 680
window, and differ in colour and cover pictures. Every book cell N holds the
controls the client drives: the cover "bookN", the label "nameN", the tag
"levlN", the progress bar "progressN", the paused mark "waitingN", the badge
"downloadedN" and the download button "downloadN".

The client places the download button at fixed x positions relative to its
parent (items k and k+6 share a column of a six-wide row): the button's
parent is therefore a strip positioned so that those x positions land in the
button's own cell.
"""
import sys

EDITIONS = {
    # code: (header colour, accent colour)
    "by": ("#FFD9534F", "#FFF0AD4E"),
    "hm": ("#FF2E86DE", "#FF48C9B0"),
    "dm": ("#FF27AE60", "#FFF4D03F"),
    "bd": ("#FF8E44AD", "#FFEC7063"),
}
BUSY_X = [35, 199, 363, 527, 691, 855]
CELL_W, CELL_H = 250, 176
COVER_H = 136
BUTTON_LEFT = 150  # where a busy button stands in its cell; the idle one 40 further
GRADES = ["一", "二", "三", "四", "五", "六"]


def cell(n, colour):
    busy = BUSY_X[(n - 1) % 6]
    strip_left = BUTTON_LEFT - busy
    grade = GRADES[(n - 1) // 2]
    half = "上册" if n % 2 else "下册"
    return f"""      <Container width="{CELL_W}" height="{CELL_H}">
        <Button name="book{n}" float="true" pos="0,0,{CELL_W},{COVER_H}" bkimage="pictures/comingsoon_@CODE@.jpg" borderround="6,6"/>
        <Button name="levl{n}" float="true" pos="8,8,60,28" text="{half}" font="3" textcolor="#FFFFFFFF" bkcolor="#66000000" borderround="4,4"/>
        <Progress name="progress{n}" float="true" pos="10,{COVER_H - 12},{CELL_W - 10},{COVER_H - 6}" visible="false" bkcolor="#88FFFFFF" forecolor="#FFFFC233" borderround="3,3"/>
        <Button name="waiting{n}" float="true" pos="{CELL_W // 2 - 24},{COVER_H // 2 - 24},{CELL_W // 2 + 24},{COVER_H // 2 + 24}" visible="false" bkimage="pictures/waiting.png"/>
        <Label name="downloaded{n}" float="true" pos="{CELL_W - 64},8,{CELL_W - 8},30" visible="false" bkimage="pictures/badge.png"/>
        <Button name="name{n}" float="true" pos="0,{COVER_H + 6},{BUTTON_LEFT - 4},{COVER_H + 32}" text="{grade}年级{half}" font="1" textcolor="#FF2B3A4A" hottextcolor="{colour}" align="left"/>
        <Container float="true" mouse="false" pos="{strip_left},{COVER_H},{strip_left + 1100},{COVER_H + 36}">
          <Button name="download{n}" float="true" pos="{busy},7,{busy + 54},29" visible="false" bkimage="pictures/download.png"/>
        </Container>
      </Container>
"""


def skin(code):
    header, accent = EDITIONS[code]
    cells = "".join(cell(n, header) for n in range(1, 13)).replace("@CODE@", code)
    return f"""<?xml version="1.0" encoding="utf-8"?>
<!-- Main window of the "{code}" edition (written by tools/make_main_skins.py). -->
<Window size="1180,680" caption="0,0,0,64">
  <Font id="0" name="WenQuanYi Micro Hei" size="14" default="true"/>
  <Font id="1" name="WenQuanYi Micro Hei" size="15" bold="true"/>
  <Font id="2" name="WenQuanYi Micro Hei" size="24" bold="true"/>
  <Font id="3" name="WenQuanYi Micro Hei" size="12"/>
  <VerticalLayout name="mainroot" bkcolor="#FFF3F5F8">
    <HorizontalLayout name="header" height="64" bkcolor="{header}" inset="20,10,12,10">
      <Control name="logo" width="44" height="44" bkimage="pictures/logo.png"/>
      <Button name="schoolName" width="260" padding="12,0,0,0" text="选择学校" font="1" textcolor="#FFFFFFFF" hottextcolor="{accent}" align="left"/>
      <Label name="bookTitle" text="Lumio" font="2" textcolor="#FFFFFFFF" align="center"/>
      <Container width="36" height="36" padding="0,4,6,4">
        <Button name="msg" float="true" pos="4,4,32,32" bkimage="pictures/msg.png" hotbkcolor="#33FFFFFF" borderround="4,4" tooltip="消息"/>
        <Control name="redDot" float="true" pos="22,0,36,14" bkimage="pictures/reddot.png" visible="false"/>
      </Container>
      <Button name="minbtn" width="28" height="28" padding="6,8,0,8" bkimage="pictures/min.png" hotbkcolor="#33FFFFFF" borderround="4,4"/>
      <Button name="closebtn" width="28" height="28" padding="6,8,0,8" bkimage="pictures/close.png" hotbkcolor="#55FFFFFF" borderround="4,4"/>
    </HorizontalLayout>
    <TileLayout name="grid" columns="4" itemsize="{CELL_W},{CELL_H}" childpadding="12" childalign="center" inset="0,12,0,0">
{cells}    </TileLayout>
    <HorizontalLayout name="footer" height="40" bkcolor="#FFFFFFFF" bordercolor="#FFE1E5EA" bordersize="1" inset="20,0,180,0">
      <Label text="售后服务电话：4000000000" font="3" textcolor="#FF7A8794"/>
      <Button name="function" width="110" height="28" padding="0,6,0,6" text="更多功能" font="0" textcolor="{header}" bordercolor="{header}" bordersize="1" hotbkcolor="#FFF3F5F8" borderround="14,14"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>
"""


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for code in EDITIONS:
        with open(f"{out}/mainui_{code}.xml", "w", encoding="utf-8") as f:
            f.write(skin(code))


if __name__ == "__main__":
    main()
