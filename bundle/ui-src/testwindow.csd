<GameFile>
  <PropertyGroup Name="testwindow" Type="Node" Version="1" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="TestWindow" Tag="10" ctype="NodeObjectData" UserData="window">
        <Size X="320" Y="200" />
        <Children>
          <AbstractNodeData Name="Backdrop" ActionTag="7" Tag="11" ZOrder="-1" ctype="SpriteObjectData">
            <Size X="64" Y="56" />
            <Position X="160" Y="100" />
            <Scale ScaleX="5" ScaleY="3.125" />
            <AnchorPoint ScaleX="0.5" ScaleY="0.5" />
            <CColor A="255" R="40" G="60" B="90" />
            <FileData Type="MarkedSubImage" Path="terrain/water.png" Plist="art/sd/units-terrain/units-terrain.plist" />
            <BlendFunc Src="1" Dst="771" />
          </AbstractNodeData>
          <AbstractNodeData Name="Body" Tag="12" Alpha="200">
            <Size X="300" Y="150" />
            <Position X="10" Y="10" />
            <Children>
              <AbstractNodeData Name="Terrain" Tag="13" RotationSkewX="15" RotationSkewY="15" FlipX="True" ctype="SpriteObjectData">
                <Size X="64" Y="56" />
                <Position X="40" Y="40" />
                <AnchorPoint ScaleX="0" ScaleY="1" />
                <CColor A="128" R="255" G="255" B="255" />
                <FileData Type="MarkedSubImage" Path="terrain/open.png" Plist="art/sd/units-terrain/units-terrain.plist" />
              </AbstractNodeData>
              <AbstractNodeData Name="Hidden" Tag="14" VisibleForFrame="False" UserData="spare" ctype="NodeObjectData">
                <Size X="20" Y="10" />
                <Position X="200" Y="20" />
              </AbstractNodeData>
            </Children>
          </AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
