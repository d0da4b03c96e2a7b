FormFile 1 CodePage=65001
Begin Form f
   Caption = "Größe ""x"""
   Begin Label l
      Caption = "a"
      Left = 10
   End
   Begin ListView lv
      View = 3
      Begin ColumnHeader 1
         Text = "Страна"
         Key = "fIcon+fData"
         Tag = "icon"
      End
   End
   Begin ZtADOControls.ZtRowlane z
      dstlistview = "lv"
      NullValue = "NET"
      Born = #2024-05-01 10:30:00#
      Count = 1E3
      Flag = True
   End
End
