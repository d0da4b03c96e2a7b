FormFile 1 CodePage=65001
' The test program's form: a list view with two picture columns, its image list of eight
' pictures, the control bound to the list view by name, and the Exit button.
Begin Form frmTest
   Caption = "Test Rowlane"
   ClientWidth = 6270
   ClientHeight = 4710
   Begin CommandButton Command1
      Caption = "Exit"
      Default = True
      Left = 4920
      Top = 4320
      Width = 1335
      Height = 375
   End
   Begin ImageList ImageList1
      ImageWidth = 16
      ImageHeight = 16
      Begin ListImage 1
         Key = "_1"
         Picture = File("pictures/1.png")
      End
      Begin ListImage 2
         Key = "_2"
         Picture = File("pictures/2.png")
      End
      Begin ListImage 3
         Key = "_3"
         Picture = File("pictures/3.png")
      End
      Begin ListImage 4
         Key = "_4"
         Picture = File("pictures/4.png")
      End
      Begin ListImage 5
         Key = "_5"
         Picture = File("pictures/5.png")
      End
      Begin ListImage 6
         Key = "_6"
         Picture = File("pictures/6.png")
      End
      Begin ListImage 7
         Key = "_7"
         Picture = File("pictures/7.png")
      End
      Begin ListImage 8
         Key = "_8"
         Picture = File("pictures/8.png")
      End
   End
   Begin ListView ListView1
      Left = 0
      Top = 0
      Width = 6255
      Height = 4215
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
      keyfieldname = ""
      tooltipfieldname = "fToolTip"
      dstlistview = "ListView1"
      iconfieldname = "fIcon"
      nullvalue = "NET"
   End
End
