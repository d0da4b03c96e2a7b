FormFile 1 CodePage=1251
' The test program's one form: a list view with an image list of eight pictures, the list
' control bound to it by name, and an Exit button. Stored in the Windows Cyrillic code page.
Begin Form frmTest
   Caption = "Test Rowlane"
   ClientWidth = 6270
   ClientHeight = 4710
   BorderStyle = 3
   MaxButton = False
   MinButton = False
   ShowInTaskbar = False
   Begin ImageList ImageList1
      ImageWidth = 16
      ImageHeight = 16
      Begin ListImage 1
         Key = "_1"
      End
      Begin ListImage 2
         Key = "_2"
      End
      Begin ListImage 3
         Key = "_3"
      End
      Begin ListImage 4
         Key = "_4"
      End
      Begin ListImage 5
         Key = "_5"
      End
      Begin ListImage 6
         Key = "_6"
      End
      Begin ListImage 7
         Key = "_7"
      End
      Begin ListImage 8
         Key = "_8"
      End
   End
   Begin ListView ListView1
      Left = 0
      Top = 0
      Width = 6255
      Height = 4215
      View = 3
      SmallIcons = "ImageList1"
      Begin ColumnHeader 1
         Text = "Страна"
         Key = "fIcon+fData"
         Tag = "icon"
         Width = 2440
      End
      Begin ColumnHeader 2
         Text = "Население"
         Key = "fPIcon+fPeople"
         Tag = "icon"
         Width = 2400
      End
   End
   Begin ZtADOControls.ZtRowlane ZtRowlane1
      Left = 120
      Top = 4215
      keyfieldname = ""
      tooltipfieldname = "fToolTip"
      dstlistview = "ListView1"
      iconfieldname = "fIcon"
      nullvalue = "NET"
   End
   Begin CommandButton Command1
      Caption = "Exit"
      Default = True
      Left = 4920
      Top = 4320
      Width = 1335
      Height = 375
   End
End
